/*
 * Maps the result code of a failed soundtrack open to the user's message, one text per known code.
 * Any other code, including 0 from an error raised with a message only, gets the generic text.
 */
#include "avi/avi_file_errors.h"

namespace fw {

std::string AudioOpenErrorMessage(std::uint32_t code) {
    switch (code) {
    case AVIERR_BADFORMAT:
        return "The file could not be read, indicating a corrupt file or an unrecognized format.";
    case AVIERR_MEMORY:
        return "The file could not be opened because of insufficient memory.";
    case AVIERR_FILEREAD:
        return "A disk error occurred while reading the audio file.";
    case AVIERR_FILEOPEN:
        return "A disk error occurred while opening the audio file.";
    case REGDB_E_CLASSNOTREG:
        return "According to the registry, the type of audio file specified in AVIFileOpen does "
               "not "
               "have a handler to process it.";
    default:
        return "Unknown error opening audio file";
    }
}

}  // namespace fw
