// The window on a screen scaled to 200 %: its layout doubles as it stands and every picture it
// shows (button pictures, colour swatches, the program's icon) has the pixels for that scale
// instead of being blown up from the 100 % one.
#include "app/color_combo_box.h"
#include "app/form1.h"
#include "app/program_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace fw::test {
namespace {

// Whether `icon` has its own pixels for `size` at 200 %: twice those at 100 % along each side (a
// picture need not fill its square; QIcon never enlarges a smaller source).
bool SharpAt200(const QIcon& icon, QSize size) {
    const QPixmap normal = icon.pixmap(size, 1.0);
    const QPixmap doubled = icon.pixmap(size, 2.0);
    // One pixel of rounding where a side of the picture is odd.
    return !normal.isNull() && doubled.width() >= 2 * normal.width() - 1 &&
           doubled.height() >= 2 * normal.height() - 1 && normal.width() * 2 >= size.width();
}

TEST(HighDpi, EveryPictureOfTheWindowHasPixelsFor200Percent) {
    TForm1 form;
    struct Picture {
        QString where;
        QIcon icon;
        QSize size;
    };
    std::vector<Picture> pictures;
    for (const QPushButton* button : form.findChildren<QPushButton*>())
        if (!button->icon().isNull())
            pictures.push_back({"button " + button->text(), button->icon(), button->iconSize()});
    // (Named: a combo box without its own meta object is found as any combo box.)
    for (const TColorComboBox* colours : {form.bsSkinColorComboBox1, form.bsSkinColorComboBox1x})
        for (int i = 0; i < colours->count(); ++i)
            pictures.push_back(
                {"swatch " + colours->itemText(i), colours->itemIcon(i), colours->iconSize()});
    for (const int size : {16, 32, 48, 128})
        pictures.push_back({"program icon", ProgramIcon(), QSize(size, size)});
    ASSERT_GT(pictures.size(), 100u);
    for (const Picture& picture : pictures) {
        SCOPED_TRACE(picture.where.toStdString());
        EXPECT_TRUE(SharpAt200(picture.icon, picture.size));
    }
}

TEST(HighDpi, TheLayoutDoublesAsItStands) {
    TForm1 form;
    // The window drawn as a 200 % screen draws it: twice the pixels of its 666 x 447 points.
    QPixmap screen(form.size() * 2);
    screen.setDevicePixelRatio(2);
    screen.fill(Qt::magenta);
    form.render(&screen);
    const QImage image = screen.toImage();
    ASSERT_EQ(image.size(), QSize(1332, 894));
    // The white video panel of the first page, which fills its black panel, lies at twice its
    // place, edge for edge.
    const QRect video(form.Panel1->mapTo(&form, QPoint(0, 0)), form.Panel1->size());
    ASSERT_EQ(video.size(), QSize(425, 318));
    const auto white = [&](int x, int y) { return image.pixelColor(x, y) == QColor(Qt::white); };
    const int middleX = 2 * video.center().x();
    const int middleY = 2 * video.center().y();
    EXPECT_TRUE(white(2 * video.left(), middleY));
    EXPECT_FALSE(white(2 * video.left() - 1, middleY));
    EXPECT_TRUE(white(2 * video.right() + 1, middleY));
    EXPECT_FALSE(white(2 * video.right() + 2, middleY));
    EXPECT_TRUE(white(middleX, 2 * video.top()));
    EXPECT_FALSE(white(middleX, 2 * video.top() - 1));
    EXPECT_TRUE(white(middleX, 2 * video.bottom() + 1));
    EXPECT_FALSE(white(middleX, 2 * video.bottom() + 2));
}

}  // namespace
}  // namespace fw::test
