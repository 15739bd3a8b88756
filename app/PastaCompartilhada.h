#pragma once
// A program folder shared by the members of a group (installed from the package: the folder group-writable and
// setgid, so that what the update writes there keeps the group). Whoever starts the program must leave what it
// writes there writable by the other members, and one who is not a member learns which group to join.
#include <string>
#include <sys/types.h>

// The group of a shared program folder; empty when the folder is not shared so (not setgid or not group-writable).
std::string GrupoPastaCompartilhada(const std::string& pasta);

// In a shared program folder, the process's file-creation mask stops clearing the group's write permission.
void PrepararPastaCompartilhada(const std::string& pasta);

// The text of the box for the user of this process when it cannot write the shared program folder; empty when it
// can, or when the folder is not shared.
std::string MensagemForaDoGrupo(const std::string& pasta);
