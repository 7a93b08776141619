/*
 * Shows a limited list of media attachments as cards that can be moved or removed, with a button
 * that picks and uploads another. The user's changes all go through edit(), which stores the list,
 * rebuilds the cards and emits itemsEdited; setItems() is the owner's way in and emits nothing.
 * PageActions supplies the busy state: addItem() takes a hold on it, and each busyChanged rebuilds
 * the cards with their buttons on or off.
 */
#include "core/widgets/instagram_media_attach_field.h"

#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/session/session_state.h"
#include "core/widgets/app_cached_image.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/instagram_media_sheet.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// Thumbnails and plain icons share this side, so the texts of all cards start at the same place.
constexpr int attachThumbSide = 44;

} // namespace

// Without a PageActions from the caller the field makes its own, so m_actions is not null
// afterwards. The limit is raised to at least 1. m_max has to be declared before m_add, whose
// initial label reads it.
InstagramMediaAttachField::InstagramMediaAttachField(SessionState& session, PageActions* actions, const QString& title,
                                                     const QString& subtitle, int maxItems, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_actions(actions ? actions : new PageActions(this))
    , m_max(qMax(1, maxItems))
    , m_cards(new QVBoxLayout)
    , m_add(new ui::BusyButton(addLabel(0, m_max), ui::ButtonKind::tonal))
{
    setObjectName(QStringLiteral("instagramMediaAttachField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(ui::label(title, ui::TextStyle::titleSmall, this));
    QLabel* hint = ui::mutedLabel(subtitle, ui::TextStyle::bodySmall, this);
    hint->setWordWrap(true);
    column->addWidget(hint);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(6);
    column->addLayout(m_cards);
    m_add->setObjectName(QStringLiteral("mediaAttachAdd"));
    m_add->setIcon(ui::buttonGlyph(QStringLiteral("add"), AppContext::of(this).colors().onSecondaryContainer, layoutDirection()));
    column->addWidget(m_add, 0, Qt::AlignLeading);
    connect(m_add, &QPushButton::clicked, this, [this] { launch(this, addItem(), {.context = QStringLiteral("attach media")}); });
    // With a PageActions shared with the page, the page's other actions also switch these buttons
    // off.
    connect(m_actions, &PageActions::busyChanged, this, [this] { rebuild(); });
    rebuild();
}

// The file name wins over the type. A type that is none of those tested, "image" included, gets
// the picture label.
QString InstagramMediaAttachField::labelFor(const InstagramMediaItem& item)
{
    if (item.filename && !item.filename->isEmpty())
        return *item.filename;
    if (item.type == QLatin1String("video"))
        return QStringLiteral("ویدئو");
    if (item.type == QLatin1String("audio"))
        return QStringLiteral("صدا");
    if (item.type == QLatin1String("file"))
        return QStringLiteral("فایل");
    return QStringLiteral("تصویر");
}

// Two of five gives "(2/5)" after the add text; five of five gives the limit text with 5 instead.
QString InstagramMediaAttachField::addLabel(int count, int maxItems)
{
    // ASCII digits, as the reply editors write these counts.
    if (count >= maxItems)
        return QStringLiteral("حداکثر ") + QString::number(maxItems) + QStringLiteral(" پیوست");
    return QStringLiteral("افزودن پیوست (") + QString::number(count) + QLatin1Char('/') + QString::number(maxItems) + QLatin1Char(')');
}

// An equal list returns early, so an owner that hands back what itemsEdited just gave it does not
// cause a second rebuild.
void InstagramMediaAttachField::setItems(QList<InstagramMediaItem> items)
{
    if (items == m_items)
        return;
    m_items = std::move(items);
    rebuild();
}

QList<QWidget*> InstagramMediaAttachField::cards() const
{
    QList<QWidget*> out;
    for (int i = 0; i < m_cards->count(); ++i) {
        if (QWidget* card = m_cards->itemAt(i)->widget())
            out << card;
    }
    return out;
}

// The list is stored and the cards rebuilt before the signal, so a listener already finds the new
// state here.
void InstagramMediaAttachField::edit(QList<InstagramMediaItem> items)
{
    m_items = std::move(items);
    rebuild();
    emit itemsEdited(m_items);
}

// Both ends are checked, so moving index 0 by -1 gives target -1 and changes nothing, while index
// 1 by -1 swaps the first two items. A click is handled late, when the list may already be
// shorter.
void InstagramMediaAttachField::move(int index, int step)
{
    const int target = index + step;
    if (index < 0 || index >= m_items.size() || target < 0 || target >= m_items.size())
        return;
    QList<InstagramMediaItem> copy = m_items;
    copy.move(index, target);
    edit(std::move(copy));
}

void InstagramMediaAttachField::removeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    QList<InstagramMediaItem> copy = m_items;
    copy.removeAt(index);
    edit(std::move(copy));
}

// Picks one item, uploads it and appends it through edit(). It ends quietly when the list is full,
// the page is busy or nothing was picked; an API failure is told through m_actions.
OwnedTask<> InstagramMediaAttachField::addItem()
{
    if (m_items.size() >= m_max)
        co_return;
    // Kept in a local that spans both the sheet and the upload, so that a second add cannot start
    // between them.
    auto busy = m_actions->hold();
    if (!busy)
        co_return;
    const std::optional<PickedInstagramMedia> picked = co_await pickInstagramMediaFromSheet(this);
    if (!picked)
        co_return;
    // Set only after the pick, so the button shows progress for the upload and not while the sheet
    // is open.
    m_uploading = true;
    refreshAdd();
    try {
        const std::optional<InstagramMediaItem> item = co_await instagram_media::upload(m_session.api(), *picked);
        m_uploading = false;
        // A list that reached its limit meanwhile (the page reloaded) takes no more.
        if (item && m_items.size() < m_max) {
            // Copied after the upload, not before it, so items that setItems() brought in
            // meanwhile are kept.
            QList<InstagramMediaItem> copy = m_items;
            copy.append(*item);
            edit(std::move(copy));
        }
    } catch (const ApiException& failure) {
        m_uploading = false;
        m_actions->tell(failure.message());
    }
    // edit() has refreshed the button already on success; this serves the failure, the upload
    // without an item and the list that filled up.
    refreshAdd();
}

// The buttons keep the index they were built with. That holds because a change of the list
// rebuilds all the cards, so none is left with an old position.
QWidget* InstagramMediaAttachField::buildCard(int index)
{
    const InstagramMediaItem& item = m_items[index];
    const AppColors& colors = AppContext::of(this).colors();
    QFrame* card = ui::card();
    card->setObjectName(QStringLiteral("mediaAttachCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    // A factory rather than one widget, since the image options use it for two different views. It
    // captures its values by copy and so does not depend on this function's locals.
    auto iconView = [name = instagram_media::iconName(item.type), color = colors.onSurfaceVariant] {
        return new AppIconView(name, 24, color);
    };
    if (item.type == QLatin1String("image") && !item.url.isEmpty()) {
        CachedImageOptions options;
        options.fit = ImageFit::Cover;
        options.width = attachThumbSide;
        options.height = attachThumbSide;
        options.cornerRadius = 6;
        options.placeholder = iconView;
        options.errorView = iconView;
        auto* thumb = new AppCachedImage(item.url, options, card);
        thumb->setFixedSize(attachThumbSide, attachThumbSide);
        row->addWidget(thumb);
    } else {
        QWidget* icon = iconView();
        icon->setFixedSize(attachThumbSide, attachThumbSide);
        row->addWidget(icon);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* name = ui::label(labelFor(item), ui::TextStyle::bodyMedium, card);
    name->setObjectName(QStringLiteral("mediaAttachName"));
    QLabel* url = ui::mutedLabel(item.url, ui::TextStyle::bodySmall, card);
    url->setTextInteractionFlags(Qt::NoTextInteraction);
    // An ignored width lets a long file name or address be cut off instead of widening the card
    // and pushing the buttons out.
    for (QLabel* label : {name, url}) {
        label->setMinimumWidth(0);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    texts->addWidget(name);
    texts->addWidget(url);
    row->addLayout(texts, 1);
    // Read once per card; it stays right because busyChanged builds the cards anew.
    const bool busy = m_actions->isBusy();
    struct Button
    {
        const char* name;
        const char* icon;
        QString tip;
        bool enabled;
        std::function<void()> act;
    };
    // The first card cannot go up and the last cannot go down, so a single item has only its
    // remove button enabled.
    const QList<Button> buttons{
        {"mediaAttachUp", "arrow_upward", QStringLiteral("بالا"), index > 0, [this, index] { move(index, -1); }},
        {"mediaAttachDown", "arrow_downward", QStringLiteral("پایین"), index + 1 < m_items.size(), [this, index] { move(index, 1); }},
        {"mediaAttachRemove", "close", QStringLiteral("حذف"), true, [this, index] { removeAt(index); }},
    };
    for (const Button& entry : buttons) {
        QToolButton* button = ui::iconButton(QString::fromLatin1(entry.icon), entry.tip, card);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setEnabled(entry.enabled && !busy);
        // Deferred: the card goes with the list it changes.
        connect(button, &QToolButton::clicked, this, [this, act = entry.act] { QMetaObject::invokeMethod(this, act, Qt::QueuedConnection); });
        row->addWidget(button);
    }
    return card;
}

void InstagramMediaAttachField::rebuild()
{
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately.
    // Hiding the old card at once keeps it from showing beside the new ones until its deferred
    // deletion.
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (int i = 0; i < m_items.size(); ++i)
        m_cards->addWidget(buildCard(i));
    refreshAdd();
}

// Adding needs three things: no upload of its own, no busy page and room below the limit. It is
// called apart from rebuild() when only the upload state changes, as the cards do not depend on
// that.
void InstagramMediaAttachField::refreshAdd()
{
    m_add->setLabel(addLabel(int(m_items.size()), m_max));
    m_add->setBusy(m_uploading);
    m_add->setEnabled(!m_uploading && !m_actions->isBusy() && m_items.size() < m_max);
}

} // namespace orvanta
