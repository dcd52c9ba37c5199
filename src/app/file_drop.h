#pragma once
// A file dropped on the main window opens on its page, as a file given on the command line does
// (OpenGivenFile). Only local files are taken; of several, the first.

#include <QObject>

namespace fw {

class TForm1;

class FileDropOpener : public QObject {
public:
    // Makes `form` accept drops and watches it; the opener must not outlive the form.
    explicit FileDropOpener(TForm1& form);
    ~FileDropOpener() override;
    FileDropOpener(const FileDropOpener&) = delete;
    FileDropOpener& operator=(const FileDropOpener&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TForm1& form_;
};

}  // namespace fw
