#pragma once
// The system's failures travel as exceptions carrying a message for the user (CP1252 bytes).
#include <stdexcept>
#include <string>

// A failure with a message meant to be shown as it stands.
class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& mensagem) : std::runtime_error(mensagem) {}
    std::string Message() const { return what(); }
};

// Input/output failure of the file layer (the message names the file and the system's reason).
class EInOutError : public Exception {
  public:
    using Exception::Exception;
};

// A text that does not read as a number.
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

// The silent abort: ends the current user action without a message, after an operation has shown its own.
// Its text is the platform's own, in English, and is seen only where the abort escapes the start-up.
class EAbort : public std::exception {
  public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// A failure the operation has already shown in its own box: what receives it ends as after any other error, without
// a second box that would say the same in other words.
class EFalhaMostrada : public EAbort {};
