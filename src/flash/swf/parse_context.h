#pragma once
// State shared by the tag parsers of one file: the file version, the JPEG tables, the warnings
// and a memory budget that bounds what a file can make us allocate (decompression bombs,
// millions of tiny records).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "flash/swf/error.h"

namespace fw::swf {

// The file needs more memory than its size justifies; ends the whole read.
class BudgetExceeded : public SwfError {
public:
    using SwfError::SwfError;
};

class ParseContext {
public:
    ParseContext(std::uint8_t version, std::size_t bodySize)
        : version_(version), budget_(std::min<std::size_t>(
                                 std::size_t{1} << 30, (std::size_t{64} << 20) + 16 * bodySize)) {}

    std::uint8_t Version() const { return version_; }

    // Accounts for memory about to be allocated for records of the file.
    void Charge(std::size_t bytes) {
        if (bytes > budget_ - used_)
            throw BudgetExceeded("SWF file is too complex: its records need more than " +
                                 std::to_string(budget_ >> 20) + " MiB");
        used_ += bytes;
    }
    // Like charge, but only the record at hand is given up when the budget is short.
    void ChargeRecord(std::size_t bytes, const std::string& what) {
        if (bytes > budget_ - used_)
            throw SwfError(what + " needs more memory than the file justifies");
        used_ += bytes;
    }
    std::size_t RemainingBudget() const { return budget_ - used_; }

    void Warn(std::string message) {
        if (warnings_.size() < kMaxWarnings) warnings_.push_back(std::move(message));
    }
    std::vector<std::string> TakeWarnings() { return std::move(warnings_); }

    std::vector<std::uint8_t> jpegTables;
    bool actionScript3 = false;

private:
    static constexpr std::size_t kMaxWarnings = 100;
    std::uint8_t version_;
    std::size_t budget_;
    std::size_t used_ = 0;
    std::vector<std::string> warnings_;
};

}  // namespace fw::swf
