// Shows the main window on one page (0..3) for a screenshot: docs/screenshots.sh runs it under Xvfb.
// With a movie path as second argument, the SWF page opens and plays it.
#include "app/dialogs.h"
#include "app/form1.h"
#include "app/guard.h"
#include "flash/shockwave_flash.h"

#include <QPushButton>
#include <QStyleFactory>
#include <QTabWidget>

namespace {
// Answers the page's open dialog with the movie and lets its hint pass unseen.
class ViewerDialogs : public fw::Dialogs {
public:
    explicit ViewerDialogs(QString movie) : movie_(std::move(movie)) {}
    void ShowMessage(fw::MessageKind, const QString&) override {}
    std::optional<QString> OpenFile(const fw::FileDialogRequest&) override { return movie_; }
    std::optional<QString> SaveFile(const fw::FileDialogRequest&) override { return std::nullopt; }
    std::optional<QColor> ChooseColor(const QColor&) override { return std::nullopt; }

private:
    QString movie_;
};
}  // namespace

int main(int argc, char* argv[]) {
    fw::GuardedApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setApplicationName("Frameweld");
    fw::TForm1 form1;
    form1.move(0, 0);
    const int page = argc > 1 ? QString(argv[1]).toInt() : 0;
    form1.bsSkinPageControl1->setCurrentIndex(page);
    form1.show();
    if (argc > 2 && (page == 1 || page == 2)) {
        fw::SetDialogs(std::make_unique<ViewerDialogs>(QString::fromLocal8Bit(argv[2])));
        (page == 1 ? form1.bsSkinButton1x : form1.bsSkinButton1y)->click();
        (page == 1 ? form1.bsSkinButton6x : form1.bsSkinButton20)->click();
    }
    return app.exec();
}
