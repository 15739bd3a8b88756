#pragma once
// What a user would read when an action fails.
#include <functional>
#include <string>

// The message of the Exception the action raises; "(abortado)" for the silent abort, "(nenhum erro)" when it
// raises nothing. Other exceptions go through.
std::string MensagemDe(const std::function<void()>& acao);
