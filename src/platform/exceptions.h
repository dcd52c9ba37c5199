#pragma once
// The exception classes of the platform layer. Messages are UTF-8 text meant for the user.

#include <cstdint>
#include <exception>
#include <string>

namespace fw {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const { return message_; }

private:
    std::string message_;
};

// A graphic cannot do what was asked (wrong size, wrong colour count, ...).
class EInvalidGraphicOperation : public Exception {
public:
    using Exception::Exception;
};

// A graphic's data is not valid (damaged BMP image, bitmap without an image).
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// Silent abort: unwinds without a message to the user.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
    using Exception::Exception;
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

// A stream delivered fewer bytes than asked for.
class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
    using EStreamError::EStreamError;
};

// A stream took fewer bytes than it was given.
class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream write error") {}
    using EStreamError::EStreamError;
};

// Cannot create file "<name>". <reason>
class EFCreateError : public EStreamError {
public:
    EFCreateError(const std::string& fileName, const std::string& reason);
};

// Cannot open file "<name>". <reason>
class EFOpenError : public EStreamError {
public:
    EFOpenError(const std::string& fileName, const std::string& reason);
};

// List index out of bounds (<index>)
class EListError : public Exception {
public:
    explicit EListError(int64_t index);
    using Exception::Exception;
};

// Cannot assign a <source class> to a <destination class>
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The assignment error raised when a copy between two classes is not supported;
// the source name is "nil" for a null source.
[[noreturn]] void RaiseAssignError(const std::string& sourceClass, const std::string& destClass);

}  // namespace fw
