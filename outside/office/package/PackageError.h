#pragma once
// Why an Office file could not be opened. Each host turns the kind into the error its application
// raises (a wrong password is 0x800A1520 in Word, 0x800A03EC in Excel); the text says what
// happened in words a user can act on.

#include <stdexcept>
#include <string>

namespace corvane::office {

class PackageError : public std::runtime_error {
public:
    enum class Kind {
        NotFound,              // no such file, or it cannot be read
        NotOfficeDocument,     // the content is neither a package nor a legacy Office file
        Damaged,               // a package or compound file that breaks its format
        TooLarge,              // past the limits on entries, sizes or compression ratio
        PasswordRequired,      // encrypted, and no password was given
        WrongPassword,         // encrypted, and the password given does not open it
        UnsupportedEncryption, // encrypted in a way that is not read here
        ConverterMissing,      // a legacy binary file, and no converter is installed
        ConversionFailed,      // the converter ran and gave no document
    };

    PackageError(Kind kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}
    Kind kind() const { return kind_; }
    bool isPasswordProblem() const
    {
        return kind_ == Kind::PasswordRequired || kind_ == Kind::WrongPassword;
    }

private:
    Kind kind_;
};

} // namespace corvane::office
