/*
 * Builds the small pieces the import pages share: a tinted notice, a results header, covers cut to
 * a rounded square, and colours written out for style sheets. They are free functions that keep no
 * state between calls. Widgets are made under the parent passed in, while the header row comes
 * back as a bare layout for the caller to place.
 */
#include "features/catalog/product_import/import_notice.h"

#include "core/widgets/app_icon_view.h"
#include "core/widgets/persian_labels.h"

#include "core/widgets/app_assets.h"
#include "core/widgets/ui.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace orvanta::catalog {

// The opacity multiplies the colour's own alpha instead of replacing it: a half transparent colour
// at 0.5 comes out as 0.250.
QString cssColour(const QColor& colour, qreal opacity)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(QString::number(colour.alphaF() * opacity, 'f', 3));
}

QWidget* importNotice(const QString& icon, const QString& text, const QColor& background, const QColor& foreground,
                      QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("importNotice"));
    // The object name in the selector keeps the box's background off the label inside, since a
    // QLabel is a QFrame too.
    box->setStyleSheet(QStringLiteral("QFrame#importNotice { background: %1; border-radius: 12px; }").arg(cssColour(background)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(new AppIconView(icon, 20, foreground, AppAssets::IconStyle::Outlined, box), 0, Qt::AlignTop);
    QLabel* label = ui::faLabel(text, ui::TextStyle::bodySmall, box);
    label->setObjectName(QStringLiteral("importNoticeText"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(foreground)));
    row->addWidget(label, 1);
    return box;
}

// Sets both references to new widgets with empty text, which the caller fills in.
QHBoxLayout* resultsHeaderRow(QLabel*& title, QPushButton*& clear, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    title = ui::faLabel({}, ui::TextStyle::titleSmall, parent);
    row->addWidget(title, 1);
    clear = ui::button({}, ui::ButtonKind::text, {}, parent);
    QSizePolicy keepRoom = clear->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    clear->setSizePolicy(keepRoom);
    row->addWidget(clear);
    return row;
}

QPixmap roundedCover(const QImage& image, int side, qreal dpr, const QColor& placeholder, const QString& icon)
{
    // Allocated in device pixels but painted in logical ones: side 72 at a ratio of 2 is 144
    // pixels wide, and the drawing below still counts to 72.
    QPixmap out(QSize(side, side) * dpr);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), 8, 8);
    p.setClipPath(clip);
    if (!image.isNull()) {
        // A 200 by 100 image on side 72 grows to 144 by 72 and starts at x = -36; the clip cuts
        // both ends.
        const QSizeF scaled = QSizeF(image.size()).scaled(QSizeF(side, side), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled.width(), scaled.height()), image);
    } else {
        p.fillRect(QRect(0, 0, side, side), placeholder);
        // Never below 16: side 72 would give 8 and gets 16, side 180 gives 20.
        const int iconSide = qMax(16, side / 9);
        if (!icon.isEmpty())
            AppAssets::icon(icon).paint(&p, QRect((side - iconSide) / 2, (side - iconSide) / 2, iconSide, iconSide));
    }
    return out;
}

} // namespace orvanta::catalog
