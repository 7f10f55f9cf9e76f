/*
 * Builds the console text of a fatal error once, while the exception is constructed, and throws
 * it; both throwing functions go through the same constructor, which calls FatalMessage, so the
 * catcher only reads finished strings.
 */
#include "base/fatal.h"

#include <utility>

#include "base/printable.h"

// A null name is stored as "" with hasName_ false, which keeps it distinct from an empty name.
// Formatting here lets the noexcept what() return a pointer without allocating.
FatalErrorException::FatalErrorException(std::int32_t code, const char* name, std::string record)
    : code_(code),
      hasName_(name != nullptr),
      name_(name ? name : ""),
      text_(FatalMessage(code, name)),
      record_(std::move(record)) {}

std::string FatalErrorException::message() const { return text_; }

void FatalError(std::int32_t code, const char* name) { throw FatalErrorException(code, name); }

void FatalErrorAt(std::int32_t code, const char* name, std::string record) {
    throw FatalErrorException(code, name, std::move(record));
}

std::string FatalMessage(std::int32_t code, const char* name) {
    std::string text = "\nFatal error: ";
    // Names come from files (a zone's texture names): their control bytes are escaped.
    const std::string n = name ? PrintableText(name) : "";
    // The cases test the pointer, not n, so an empty name still gets its joining words. ERR_OPEN
    // with "A.ZON" gives "Cannot open file A.ZON".
    switch (code) {
        case ERR_CRASH: text += name ? n : "Just a small crash"; break;
        case ERR_NO_MEMORY:
            text += "Not enough memory";
            if (name) text += " for " + n;
            break;
        case ERR_ZERO_REQUEST:
            text += "ZERO cache request";
            if (name) text += " for " + n;
            break;
        case ERR_OPEN:
            text += "Cannot open file";
            if (name) text += " " + n;
            break;
        case ERR_FORMAT:
            text += "Bad format";
            if (name) text += " in file " + n;
            break;
        case ERR_NOT_FOUND:
            text += "Can't find ";
            text += name ? n : "some stuff";
            break;
        case ERR_OUT_OF:
            text += "Out of ";
            text += name ? n : "internal resources";
            break;
        // An unlisted code adds no text, leaving "Fatal error: !" between the newlines.
        default: break;
    }
    text += "!\n\n";
    return text;
}
