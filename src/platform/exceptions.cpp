/*
 * Builds the messages of the exception classes that take arguments, and raises the assignment
 * error.
 */
#include "platform/exceptions.h"

namespace fw {

EFCreateError::EFCreateError(const std::string& fileName, const std::string& reason)
    : EStreamError("Cannot create file \"" + fileName + "\". " + reason) {}

EFOpenError::EFOpenError(const std::string& fileName, const std::string& reason)
    : EStreamError("Cannot open file \"" + fileName + "\". " + reason) {}

EListError::EListError(int64_t index)
    : Exception("List index out of bounds (" + std::to_string(index) + ")") {}

// Always throws an EConvertError and never returns, which is what the [[noreturn]] declaration
// promises.
void RaiseAssignError(const std::string& sourceClass, const std::string& destClass) {
    throw EConvertError("Cannot assign a " + sourceClass + " to a " + destClass);
}

}  // namespace fw
