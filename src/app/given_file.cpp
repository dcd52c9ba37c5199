#include "app/given_file.h"

#include "app/dialogs.h"
#include "app/form1.h"
#include "app/guard.h"
#include "platform/exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QTabWidget>

#include <memory>
#include <utility>

namespace fw {

namespace {

constexpr int kAviToGifPage = 0;
constexpr int kSwfToGifPage = 1;

// Answers the next open dialog with the given file and hands everything else (the messages the
// open command shows) to the dialogs in use before.
class GivenFileDialogs : public Dialogs {
public:
    explicit GivenFileDialogs(QString path) : path_(std::move(path)) {}

    void ShowMessage(MessageKind kind, const QString& text) override {
        previous->ShowMessage(kind, text);
    }
    std::optional<QString> OpenFile(const FileDialogRequest& request) override {
        if (answered_) return previous->OpenFile(request);
        answered_ = true;
        return path_;
    }
    std::optional<QString> SaveFile(const FileDialogRequest& request) override {
        return previous->SaveFile(request);
    }
    std::optional<QColor> ChooseColor(const QColor& initial) override {
        return previous->ChooseColor(initial);
    }

    std::unique_ptr<Dialogs> previous;

private:
    QString path_;
    bool answered_ = false;
};

[[noreturn]] void RefuseFile(const QString& path, const char* reason) {
    throw Exception(QCoreApplication::translate("GivenFile", "Cannot open \"%1\": %2")
                        .arg(path, QCoreApplication::translate("GivenFile", reason))
                        .toStdString());
}

}  // namespace

GivenFileKind KindOfGivenFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return GivenFileKind::Unknown;
    const QByteArray head = file.read(12);
    if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "AVI ")
        return GivenFileKind::Video;
    if (head.size() >= 3 &&
        (head.startsWith("FWS") || head.startsWith("CWS") || head.startsWith("ZWS")))
        return GivenFileKind::Movie;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "avi") return GivenFileKind::Video;
    if (suffix == "swf") return GivenFileKind::Movie;
    return GivenFileKind::Unknown;
}

void OpenGivenFile(TForm1& form, const QString& path) {
    RunGuarded([&] {
        const QFileInfo info(path);
        if (!info.exists()) RefuseFile(path, QT_TRANSLATE_NOOP("GivenFile", "no such file"));
        if (!info.isFile()) RefuseFile(path, QT_TRANSLATE_NOOP("GivenFile", "not a file"));
        const GivenFileKind kind = KindOfGivenFile(path);
        if (kind == GivenFileKind::Unknown)
            RefuseFile(path, QT_TRANSLATE_NOOP("GivenFile",
                                               "neither an AVI video nor a Flash (SWF) movie"));

        const QString absolute = info.absoluteFilePath();
        // Until something is installed the Qt dialogs are made on first use; make them now, so
        // that they are the ones handed over and put back.
        CurrentDialogs();
        auto dialogs = std::make_unique<GivenFileDialogs>(absolute);
        GivenFileDialogs& given = *dialogs;
        given.previous = SetDialogs(std::move(dialogs));
        // The dialogs in use before are put back however the open command ends.
        struct Restore {
            GivenFileDialogs& given;
            ~Restore() { SetDialogs(std::move(given.previous)); }
        } restore{given};

        if (kind == GivenFileKind::Video) {
            form.bsSkinPageControl1->setCurrentIndex(kAviToGifPage);
            form.bsSkinButton1Click();
        } else {
            form.bsSkinPageControl1->setCurrentIndex(kSwfToGifPage);
            form.bsSkinButton1xClick();
        }
    });
}

}  // namespace fw
