#pragma once
// A file given to the program from outside (its command line, the desktop's "Open with") opens on
// its page as if the user had chosen it in that page's open dialog.

#include <QString>

namespace fw {

class TForm1;

enum class GivenFileKind { Unknown, Video, Movie };

// What `path` holds: told by its first bytes (a RIFF AVI, an SWF in any of its three bodies), or,
// when they say nothing, by its extension. A file that cannot be read is Unknown.
GivenFileKind KindOfGivenFile(const QString& path);

// Shows the file's page ("AVI to GIF" for a video, "SWF to GIF" for a movie) and runs that page's
// open command on it. A file that is missing or of no known kind is reported in an error box
// naming it; the window stays as it was.
void OpenGivenFile(TForm1& form, const QString& path);

}  // namespace fw
