/*
 * Lays out a clickable row in one horizontal layout and turns left-button releases inside it,
 * Enter and Space into clicked(). The constructor builds the fixed parts and then runs the three
 * setters, so the first values and later changes take the same path. The static helpers work
 * without a row: one builds a small picture, the other empties a layout.
 */
#include "features/orders/order_form_tile.h"

#include "core/widgets/app_context.h"
#include "core/widgets/app_cached_image.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/card_clicks.h"
#include "core/widgets/ui.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace orvanta::orders {

OrderFormTile::OrderFormTile(const QString& title, const QString& subtitle, QWidget* leading, QWidget* trailing,
                             QWidget* parent)
    : QFrame(parent)
    , m_layout(new QHBoxLayout(this))
    , m_title(ui::label({}, ui::TextStyle::bodyLarge, this))
    , m_subtitle(ui::mutedLabel({}, ui::TextStyle::bodySmall, this))
{
    setProperty("listTile", true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(56);
    m_layout->setContentsMargins(12, 8, 12, 8);
    m_layout->setSpacing(12);
    if (leading)
        m_layout->addWidget(leading, 0, Qt::AlignVCenter);
    ui::takeClicksAnywhere(this);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // Stretch 1 gives the texts the spare width, which pushes the trailing widget to the far edge.
    m_layout->addLayout(texts, 1);
    setTitle(title);
    setSubtitle(subtitle);
    setTrailing(trailing);
}

QWidget* OrderFormTile::thumbnail(const std::optional<QString>& url, const QString& iconName, QWidget* parent)
{
    const AppColors& colors = AppContext::of(parent).colors();
    // Captures copies, not references, so the factory stays usable after thumbnail() returns. Each
    // call makes a new frame without a parent.
    auto box = [colors, iconName]() -> QWidget* {
        auto* frame = new QFrame;
        frame->setFixedSize(44, 44);
        frame->setStyleSheet(QStringLiteral("QFrame { background-color: %1; border-radius: 8px; }")
                                 .arg(colors.surfaceContainerHighest.name()));
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new AppIconView(iconName, 22, colors.onSurfaceVariant), 0, Qt::AlignCenter);
        return frame;
    };
    if (!url || url->trimmed().isEmpty()) {
        QWidget* placeholder = box();
        placeholder->setParent(parent);
        return placeholder;
    }
    AppCachedImage::Options options;
    options.fit = AppCachedImage::Fit::Cover;
    options.width = 44;
    options.height = 44;
    options.placeholder = box;
    options.errorView = box;
    auto* image = new AppCachedImage(url, options, parent);
    image->setFixedSize(44, 44);
    // Mouse events pass through the picture, so a press on it still counts as a click on the row.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    return image;
}

void OrderFormTile::clearLayout(QLayout* layout)
{
    // Takes the first item until none is left. A nested layout is emptied before its item is
    // deleted, and hiding each widget makes the row vanish before its deferred deletion.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}

void OrderFormTile::setTitle(const QString& title)
{
    m_title->setText(title);
}

void OrderFormTile::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    // A hidden label takes no space, so a title without a subtitle is centred vertically.
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void OrderFormTile::setTrailing(QWidget* trailing)
{
    // Without this check, passing the current widget again would delete it and then add the
    // dangling pointer.
    if (m_trailing == trailing)
        return;
    // Deletes at once, unlike clearLayout, so do not call this from a signal of the trailing
    // widget itself.
    delete m_trailing;
    m_trailing = trailing;
    if (trailing)
        m_layout->addWidget(trailing, 0, Qt::AlignVCenter);
}

void OrderFormTile::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // Dragging off the row before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled())
        emit clicked();
}

void OrderFormTile::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (isEnabled())
            emit clicked();
        // Returning without the base call keeps the key accepted, so it does not travel on to a
        // parent such as a dialog.
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

} // namespace orvanta::orders
