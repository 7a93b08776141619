/*
 * Holds the life of a home page slide: slideOf brings a record into the shape the page edits,
 * SlideCard shows it in fields, and slideBody makes what a save sends. The card keeps no copy of
 * the slide; it reports edits through its Actions by field name and leaves storing them to its
 * owner. Those names are the slide's JSON keys, and field() finds the line edits by them too.
 * Texts stay as typed while editing and are trimmed only for the preview and the save.
 */
#include "features/bots/home_slides.h"

#include "core/bots/bot_section.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/ui.h"
#include "features/bots/bot_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace orvanta::bots::home {

namespace {

// The texts slideOf copies as typed. slideBody lists the first four again, since "url" has a rule
// of its own there.
const char* const slideTextKeys[] = {"title", "caption", "image_url", "button_label", "url"};

bool slideHasId(const Json& slides, const std::string& id)
{
    for (const Json& slide : slides) {
        // The comparison is between JSON values, so a numeric id never equals a local one, which
        // is a string.
        if (json::field(slide, "id") == Json(id))
            return true;
    }
    return false;
}

} // namespace

QString newLocalId(const Json& slides)
{
    while (true) {
        // The bound keeps n within five hex digits, and arg pads shorter ones with zeros: 255
        // gives "[#000ff]".
        const quint32 n = QRandomGenerator::global()->bounded(1u << 20);
        const QString id = QStringLiteral("[#%1]").arg(n, 5, 16, QLatin1Char('0'));
        // A taken id is simply drawn again. With 1,048,576 possible ids, a short list rarely needs
        // a second try.
        if (!slideHasId(slides, id.toStdString()))
            return id;
    }
}

Json slideOf(const Json& record, const Json& earlier)
{
    Json slide = Json::object();
    const Json& id = json::field(record, "id");
    // Only a null id gets a local one. For it to be unique, "earlier" must hold the slides already
    // in the list, including those just converted.
    slide["id"] = id.is_null() ? newLocalId(earlier).toStdString() : json::text(id).toStdString();
    slide["type"] = bot_value::textOr(json::field(record, "type"), QStringLiteral("banner")).toStdString();
    const std::optional<qint64> productId = bot_value::truncated(json::field(record, "product_id"));
    slide["product_id"] = productId ? Json(*productId) : Json();
    const Json& name = json::field(record, "product_name");
    // Null is kept apart from an empty name, while the texts below become strings in any case.
    slide["product_name"] = name.is_null() ? Json() : Json(json::text(name).toStdString());
    for (const char* key : slideTextKeys)
        slide[key] = json::text(json::field(record, key)).toStdString();
    return slide;
}

bool isProduct(const Json& slide)
{
    // The match is exact. A slide of some other type is neither product nor banner, and slideBody
    // then sends both its "product_id" and its "url" as null.
    return json::field(slide, "type") == Json("product");
}

bool isBanner(const Json& slide)
{
    return json::field(slide, "type") == Json("banner");
}

Json slideBody(const Json& slide, int position)
{
    const auto trimmed = [&slide](const char* key) { return json::text(json::field(slide, key)).trimmed().toStdString(); };
    Json body = Json::object();
    // A local id goes out unchanged, like any other id.
    body["id"] = json::field(slide, "id");
    body["type"] = json::field(slide, "type");
    // The place comes from the caller, so a slide that was moved needs no position of its own.
    body["position"] = position;
    body["product_id"] = isProduct(slide) ? json::field(slide, "product_id") : Json();
    for (const char* key : {"title", "caption", "image_url", "button_label"})
        body[key] = trimmed(key);
    // A link typed on a slide that isn't a banner is not sent, though the slide itself still holds
    // it.
    body["url"] = isBanner(slide) ? Json(trimmed("url")) : Json();
    return body;
}

QString previewLine(int index, const Json& slide)
{
    // A title of blanks counts as none, so the product's name is used next, and the fixed words
    // for "untitled" last.
    QString name = json::text(json::field(slide, "title")).trimmed();
    if (name.isEmpty())
        name = json::text(json::field(slide, "product_name"));
    if (name.isEmpty())
        name = QStringLiteral("بدون عنوان");
    return AppFormatters::integer(index + 1) + QStringLiteral(". ") + (isProduct(slide) ? QStringLiteral("محصول") : QStringLiteral("بنر"))
         + QStringLiteral(" — ") + name;
}

// Builds the card once from the slide; there is no later refresh, so a changed place or type needs
// a new card. All the Actions must be set: guard is called right here, and calling an empty
// std::function throws.
SlideCard::SlideCard(const Json& slide, bool first, bool last, Actions actions, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("slideCard"));
    auto* outline = RoundedPanel::outlined(QStringLiteral("slideFrame"), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(outline);
    auto* column = new QVBoxLayout(outline);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);

    const bool product = isProduct(slide);
    QString heading = product ? QStringLiteral("محصول") : QStringLiteral("بنر");
    if (const QString name = json::text(json::field(slide, "product_name")); product && !name.isEmpty())
        heading += QStringLiteral(": ") + name;
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    QLabel* title = ui::label(heading, ui::TextStyle::titleSmall, outline);
    title->setObjectName(QStringLiteral("slideHeading"));
    top->addWidget(title, 1);
    m_up = ui::button(QStringLiteral("بالا"), ui::ButtonKind::text, QStringLiteral("arrow_upward"), outline);
    m_up->setObjectName(QStringLiteral("slideUp"));
    m_down = ui::button(QStringLiteral("پایین"), ui::ButtonKind::text, QStringLiteral("arrow_downward"), outline);
    m_down->setObjectName(QStringLiteral("slideDown"));
    m_remove = ui::button(QStringLiteral("حذف"), ui::ButtonKind::text, QStringLiteral("delete"), outline);
    m_remove->setObjectName(QStringLiteral("slideRemove"));
    m_remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(AppContext::of(this).colors().error.name()));
    // The guard gives back what it took: an edge slide's buttons start disabled.
    m_up->setEnabled(!first);
    m_down->setEnabled(!last);
    for (QPushButton* button : {m_up, m_down, m_remove}) {
        top->addWidget(button);
        actions.guard(button);
    }
    // The action is copied into the connection, so it outlives the actions parameter. Qt drops the
    // bool that clicked carries, as the action takes no argument.
    connect(m_up, &QPushButton::clicked, this, actions.moveUp);
    connect(m_down, &QPushButton::clicked, this, actions.moveDown);
    connect(m_remove, &QPushButton::clicked, this, actions.remove);
    column->addLayout(top);

    if (product) {
        const std::optional<qint64> id = json::integer(json::field(slide, "product_id"));
        QLabel* line = ui::mutedLabel(QStringLiteral("شناسه محصول: ") + (id ? QString::number(*id) : QStringLiteral("—")),
                                      ui::TextStyle::bodySmall, outline);
        line->setObjectName(QStringLiteral("slideProductId"));
        column->addWidget(line);
    }

    // This lambda captures by reference and must not outlive the constructor. The connection
    // inside it does, so that one takes its own copies of the callback and the name.
    const auto addLine = [&](const char* key, const QString& caption, form_ui::FieldOptions options) {
        const QString name = QString::fromLatin1(key);
        const form_ui::LineField field = form_ui::lineField(caption, name, options, outline);
        // The text is set before the signal is connected, so filling the card isn't reported as an
        // edit. The caption below follows the same order.
        field.edit->setText(json::text(json::field(slide, key)));
        actions.guard(field.edit);
        connect(field.edit, &QLineEdit::textChanged, this, [edited = actions.edited, name](const QString& text) { edited(name, text); });
        column->addWidget(field.widget);
    };
    addLine("title", QStringLiteral("عنوان"), {});
    const form_ui::TextField caption = form_ui::textField(QStringLiteral("کپشن"), QStringLiteral("caption"), 2, {}, outline);
    m_caption = caption.edit;
    m_caption->setPlainText(json::text(json::field(slide, "caption")));
    actions.guard(m_caption);
    // QPlainTextEdit's textChanged carries no text, so the handler reads it from the field.
    connect(m_caption, &QPlainTextEdit::textChanged, this,
            [edited = actions.edited, edit = m_caption] { edited(QStringLiteral("caption"), edit->toPlainText()); });
    column->addWidget(caption.widget);
    addLine("image_url", QStringLiteral("آدرس تصویر"),
            {.note = product ? QStringLiteral("خالی = تصویر اول محصول") : QString(), .leftToRight = true});
    addLine("button_label", QStringLiteral("متن دکمه"), {});
    // Other slides have no such field at all, so field("url") gives null for them.
    if (isBanner(slide))
        addLine("url", QStringLiteral("لینک خارجی (اختیاری)"), {.hint = QStringLiteral("https://…"), .note = QStringLiteral("باید با https شروع شود"), .leftToRight = true});
}

QLineEdit* SlideCard::field(const QString& key) const
{
    // Null when the card has no line edit of that name. That includes "caption", which is a
    // QPlainTextEdit and is reached through captionField.
    return findChild<QLineEdit*>(key);
}

} // namespace orvanta::bots::home
