// The engine's one way to fail. FatalError throws FatalErrorException; zav's main
// catches it, shuts the engine down in order, prints FatalMessage and exits with the code.
#pragma once
#include <cstdint>
#include <exception>
#include <string>

enum : std::int32_t {
    ERR_CRASH = -1,
    ERR_NO_MEMORY = -2,
    ERR_ZERO_REQUEST = -3,
    ERR_OPEN = -4,
    ERR_FORMAT = -5,
    ERR_NOT_FOUND = -6,
    ERR_OUT_OF = -7,
};

class FatalErrorException : public std::exception {
public:
    FatalErrorException(std::int32_t code, const char* name, std::string record = "");
    std::int32_t code() const { return code_; }
    bool hasName() const { return hasName_; }
    const std::string& name() const { return name_; }
    // The record the error is about, where the fatal message names none ("ZAV.ZON: object 3
    // at (900, 900) height 0 lies in no region"); "" when unknown.
    const std::string& record() const { return record_; }
    // The full console text: "\nFatal error: ...!\n\n".
    std::string message() const;
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::int32_t code_;
    bool hasName_;
    std::string name_;
    std::string text_;
    std::string record_;
};

// Never returns. `name` may be null.
[[noreturn]] void FatalError(std::int32_t code, const char* name = nullptr);
// The same error, with the record it is about (the message itself stays the same).
[[noreturn]] void FatalErrorAt(std::int32_t code, const char* name, std::string record);

// The console text for a fatal error: "\nFatal error: " + the code's text + "!\n\n".
std::string FatalMessage(std::int32_t code, const char* name);
