#pragma once
// The coders' closing notification: once their work has begun they always report Ending, with 100
// on success or with 0 and the message of the exception that is passing.

#include <exception>
#include <string>

#include "platform/types.h"

namespace fw {

template <typename Work>
void RunReportingEnding(const ProgressCallback& progress, Work&& work) {
    try {
        work();
    } catch (const std::exception& e) {
        if (progress) progress(ProgressStage::Ending, 0, e.what());
        throw;
    } catch (...) {
        if (progress) progress(ProgressStage::Ending, 0, std::string());
        throw;
    }
    if (progress) progress(ProgressStage::Ending, 100, std::string());
}

}  // namespace fw
