/*
 * Gives each status code a fixed message and builds RegValue objects that each hold one type.
 * describeStatus covers a fixed list of codes and returns one generic text for any other. Each
 * factory starts from a default RegValue and sets only the type and the field that type uses, so
 * the other fields keep their defaults.
 */
#include "platform/registry/RegistryTypes.h"

namespace corvane::registry {

const char* describeStatus(LSTATUS status) {
    switch (status) {
    case ERROR_SUCCESS:
        return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND:
        return "The system cannot find the file specified.";
    case ERROR_ACCESS_DENIED:
        return "Access is denied.";
    case ERROR_INVALID_HANDLE:
        return "The handle is invalid.";
    case ERROR_OUTOFMEMORY:
        return "Not enough memory resources are available.";
    case ERROR_INVALID_PARAMETER:
        return "The parameter is incorrect.";
    case ERROR_NO_MORE_ITEMS:
        return "No more data is available.";
    case ERROR_BADDB:
        return "The configuration registry database is corrupt.";
    case ERROR_CANTREAD:
        return "The configuration registry key could not be read.";
    case ERROR_CANTWRITE:
        return "The configuration registry key could not be written.";
    case ERROR_KEY_DELETED:
        return "Illegal operation attempted on a registry key that has been marked for deletion.";
    case ERROR_UNSUPPORTED_TYPE:
        return "Data of this type is not supported.";
    default:
        return "Unknown registry error.";
    }
}

// The type is taken as given; SetStringValue limits it to REG_SZ or REG_EXPAND_SZ before calling
// here.
RegValue RegValue::String(std::string text, ValueType type) {
    RegValue v;
    v.type = type;
    v.text = std::move(text);
    return v;
}

RegValue RegValue::Dword(DWORD number) {
    RegValue v;
    v.type = REG_DWORD;
    v.number = number;
    return v;
}

RegValue RegValue::Binary(std::vector<uint8_t> bytes) {
    RegValue v;
    v.type = REG_BINARY;
    v.bytes = std::move(bytes);
    return v;
}

} // namespace corvane::registry
