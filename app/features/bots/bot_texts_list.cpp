/*
 * Shows a bot's texts as a list of cards, painted while at rest and replaced by real widgets in
 * the row being edited. cardRecord merges an item with its form values into the record that both
 * sides read. For a painted card, cardGeometry works out the rects, and rowHeight, paintRow and
 * partAt all call it, so height, drawing and clicks agree. When a record has "editing" set,
 * createEditor's widget covers the card, reports edits through its Actions callbacks and takes
 * outside changes through refresh. Sizes in cardGeometry and TextCardEditor have to change
 * together, or the fields jump when a card opens.
 */
#include "features/bots/bot_texts_list.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/row_painter.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"
#include "features/bots/bot_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::bots::texts {

namespace {

constexpr int cardPadH = 16;
constexpr int cardPadV = 14;
constexpr int titleRow = 32;
constexpr int cardGap = 8;
constexpr int captionGap = 4;
constexpr int boxPadH = 16;
constexpr int boxPadV = 10;
// The painted fields are as high as the editors that replace them: a line
// field's frame and padding, and the value field's document margins.
constexpr int lineBoxExtra = 2 * AppTheme::fieldPadding + 2;
// 32 in all; paintFieldBox puts half of it, 16, above the first line and fitValue adds the whole
// to the editor's height.
constexpr int valueBoxExtra = 2 * boxPadV + 12;
constexpr int advancedRow = 48;

const QString resetLabel = QStringLiteral("پیش\u200Cفرض");
const QString advancedTitle = QStringLiteral("پیشرفته");
// The leading U+200F gives the line a right-to-left start, since its first letters are Latin and
// would otherwise set its direction.
const QString advancedLine = QStringLiteral("\u200FOverride آدرس URL یا Web App");
const QString urlCaption = QStringLiteral("\u200FOverride: URL (اختیاری)");
const QString urlHint = QStringLiteral("https://… — به\u200Cجای callback");
const QString webAppCaption = QStringLiteral("\u200FOverride: Web App (اختیاری)");
const QString webAppHint = QStringLiteral("https://…");
const QString styleCaption = QStringLiteral("استایل");
const QString emojiCaption = QStringLiteral("آیکون custom emoji");
const QString emojiHint = QStringLiteral("icon_custom_emoji_id");
const QString buttonCaption = QStringLiteral("متن دکمه");

// Null and empty both read as the default label, and a value outside the three known ones is shown
// as it is.
QString styleLabel(const Json& style)
{
    const QString value = json::text(style);
    if (value.isEmpty())
        return resetLabel;
    if (value == QLatin1String("primary"))
        return QStringLiteral("آبی (اصلی)");
    if (value == QLatin1String("success"))
        return QStringLiteral("سبز (موفق)");
    if (value == QLatin1String("danger"))
        return QStringLiteral("قرمز (خطر)");
    return value;
}

// The text in lines of the width, at least minLines and at most maxLines
// (the last shown line elided when there is more).
QStringList wrappedLines(const QString& text, const QFont& font, int width, int minLines, int maxLines)
{
    // A width of zero or less wraps nothing and gives just minLines blank lines.
    QStringList lines;
    if (width > 0) {
        for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
            QTextLayout layout(paragraph, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            bool any = false;
            while (true) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                any = true;
                line.setLineWidth(width);
                lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
                // Goes one line past the limit before stopping, which tells the code below that
                // text was cut: with maxLines 3 it stops at the fourth line.
                if (lines.size() > maxLines)
                    break;
            }
            layout.endLayout();
            if (!any)
                lines << QString();
            if (lines.size() > maxLines)
                break;
        }
    }
    if (lines.size() > maxLines) {
        lines = lines.mid(0, maxLines);
        // The line already fits the width, so the ellipsis is added first; elidedText then
        // shortens the line if the two together are too wide.
        lines.last() = QFontMetrics(font).elidedText(lines.last() + QStringLiteral("…"), Qt::ElideRight, width);
    }
    while (lines.size() < minLines)
        lines << QString();
    return lines;
}

// The rects of one card, in the same coordinates as the rect given to cardGeometry. A rect left
// empty means the card lacks that part, which is how partAt skips it.
struct CardGeometry
{
    QRect title;
    QRect reset;
    QStringList description;
    QRect descriptionBox;
    QRect valueCaption;
    QRect valueBox;
    QStringList valueLines;
    // Set when the value is empty and valueLines hold the default text instead, to be drawn in the
    // hint colour.
    bool valueIsHint = false;
    QRect styleCaption;
    QRect styleBox;
    QRect emojiCaption;
    QRect emojiBox;
    QRect advanced;
    QRect urlCaption;
    QRect urlBox;
    QRect webAppCaption;
    QRect webAppBox;
    int height = 0;
};

// Where everything of a card goes in a rect of its width (its top at rect's).
CardGeometry cardGeometry(const Json& record, const QRect& rect, const AppTextStyles& styles, bool rtl)
{
    CardGeometry g;
    // A card 400 wide leaves 368 inside its padding; the floor of 40 keeps the widths usable in a
    // very narrow view.
    const int inner = qMax(40, rect.width() - 2 * cardPadH);
    const int left = rect.left() + cardPadH;
    int y = rect.top() + cardPadV;
    const QFontMetrics resetMetrics(styles.labelLarge.font);
    const int resetWidth = resetMetrics.horizontalAdvance(resetLabel) + 24;
    row_paint::RowLine titleLine(QRect(left, y, inner, titleRow), rtl);
    // The reset label is taken from the row's end first, so a long title gets only what is left.
    g.reset = titleLine.takeEnd(resetWidth, titleRow);
    titleLine.skipEnd(8);
    g.title = titleLine.rest();
    y += titleRow;

    // A command in it ("/start") keeps its slash ahead in a Persian line.
    const QString description = AppFormatters::isolateLeftToRightRuns(json::text(json::field(record, "description")));
    if (!description.isEmpty()) {
        g.description = wrappedLines(description, styles.bodySmall.font, inner, 1, 3);
        const int height = int(g.description.size()) * row_paint::lineHeight(styles.bodySmall.font);
        g.descriptionBox = QRect(left, y + 2, inner, height);
        y += height + 2;
    }
    y += cardGap;

    const bool button = json::field(record, "button") == Json(true);
    const int captionHeight = row_paint::lineHeight(styles.labelLarge.font);
    const int lineHeight = QFontMetrics(styles.bodyMedium.font).lineSpacing();
    if (button) {
        g.valueCaption = QRect(left, y, inner, captionHeight);
        y += captionHeight + captionGap;
    }
    const QString value = json::text(json::field(record, "value"));
    g.valueIsHint = value.isEmpty();
    // A button shows 1 to 3 lines and other texts 2 to 6; TextCardEditor sets the same 1 and 3 for
    // buttons.
    g.valueLines = wrappedLines(g.valueIsHint ? json::text(json::field(record, "default")) : value, styles.bodyMedium.font,
                           inner - 2 * boxPadH, button ? 1 : 2, button ? 3 : 6);
    // With a line spacing of 20, three lines take 60 + 32 = 92, the height fitValue gives for
    // three lines.
    const int valueHeight = int(g.valueLines.size()) * lineHeight + valueBoxExtra;
    g.valueBox = QRect(left, y, inner, valueHeight);
    y += valueHeight;

    if (button) {
        y += cardGap + 2;
        // The 12 between the halves is the editor's row spacing: 368 inside gives two fields of
        // 178.
        const int half = (inner - 12) / 2;
        row_paint::RowLine captions(QRect(left, y, inner, captionHeight), rtl);
        g.styleCaption = captions.takeStart(half);
        g.emojiCaption = captions.takeEnd(half);
        y += captionHeight + captionGap;
        const int boxHeight = row_paint::lineHeight(styles.bodyMedium.font) + lineBoxExtra;
        row_paint::RowLine boxes(QRect(left, y, inner, boxHeight), rtl);
        g.styleBox = boxes.takeStart(half);
        g.emojiBox = boxes.takeEnd(half);
        y += boxHeight + cardGap;
        g.advanced = QRect(left, y, inner, advancedRow);
        y += advancedRow;
        // A closed card leaves these four rects empty and ends after the advanced row.
        if (json::field(record, "advanced") == Json(true)) {
            for (auto [caption, box] : {std::pair{&g.urlCaption, &g.urlBox}, std::pair{&g.webAppCaption, &g.webAppBox}}) {
                y += 4;
                *caption = QRect(left, y, inner, captionHeight);
                y += captionHeight + captionGap;
                *box = QRect(left, y, inner, boxHeight);
                y += boxHeight;
            }
        }
    }
    // Measured from the rect's top, so rowHeight can pass a rect with no height at 0 and paintRow
    // one anywhere in the view.
    g.height = y + cardPadV - rect.top();
    return g;
}

// Draws a field as the editor would show it: the frame first, then each line placed by its own
// direction, with rtl used for a line that has none.
void paintFieldBox(QPainter* painter, const QRect& box, const QStringList& lines, bool hint, const QFont& font, const AppColors& colors,
              const QColor& fill, bool rtl)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(colors.outlineVariant, 1));
    painter->setBrush(fill);
    // The half-pixel inset centres the 1 wide pen on whole pixels and keeps the stroke inside the
    // box.
    painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter->restore();
    // At a line height of 20, a lone line is centred in a box under 72 high; otherwise text starts
    // 16 below the top.
    const int lineHeight = QFontMetrics(font).lineSpacing();
    // One line sits in the middle of its field; lines of text from the top,
    // where the value field's document starts them.
    int y = lines.size() == 1 && box.height() < 2 * lineHeight + valueBoxExtra ? box.center().y() - lineHeight / 2
                                                                               : box.top() + valueBoxExtra / 2;
    for (const QString& line : lines) {
        const QRect lineBox(box.left() + boxPadH, y, box.width() - 2 * boxPadH, lineHeight);
        // Each line lays out by its own script, as the field will.
        const std::optional<Qt::LayoutDirection> direction = typedDirection(line);
        const bool lineRtl = direction ? *direction == Qt::RightToLeft : rtl;
        // Its own direction too, not the page's: a Persian line on an
        // English screen keeps its final "." and "!" at its end.
        painter->save();
        painter->setLayoutDirection(lineRtl ? Qt::RightToLeft : Qt::LeftToRight);
        // AlignAbsolute stops the painter's right-to-left direction from swapping left and right,
        // which are already chosen here.
        row_paint::text(painter, lineBox, line, font, hint ? colors.onSurfaceVariant : colors.onSurface,
                        Qt::AlignAbsolute | (lineRtl ? Qt::AlignRight : Qt::AlignLeft));
        painter->restore();
        y += lineHeight;
    }
}

} // namespace

// Builds the record a card is painted and edited from. It holds no "editing" flag, so a card made
// from it is painted closed until the flag is added.
Json cardRecord(const Json& item, const Json& value, const Json& meta, bool buttonsTab, bool advanced)
{
    Json record = Json::object();
    record["key"] = json::field(item, "key");
    record["label"] = json::field(item, "label");
    record["description"] = json::field(item, "description");
    record["default"] = json::field(item, "default");
    record["value"] = value;
    // Both are needed: off the buttons tab, or without a meta object, the item becomes a plain
    // text card with no style or link fields.
    const bool button = buttonsTab && meta.is_object();
    record["button"] = button;
    if (button) {
        for (const char* key : {"style", "icon_custom_emoji_id", "url", "web_app_url"})
            record[key] = json::field(meta, key);
        record["advanced"] = advanced;
    }
    return record;
}

RecordListView* makeCardList(TextCardDelegate* delegate, QWidget* parent)
{
    auto* list = new RecordListView(parent);
    list->setObjectName(QStringLiteral("textsList"));
    // The view opens no editor on its own from clicks or keys; one has to be opened by a call.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    delegate->setRowGap(16);
    list->setRowDelegate(delegate);
    list->setEndPadding(16);
    return list;
}

TextCardDelegate::TextCardDelegate(QObject* parent)
    : RecordRowDelegate(parent)
{
}

int TextCardDelegate::rowHeight(const Json& record, int width) const
{
    // An open editor measures its own row, since its value field grows while typing. If m_editor
    // is null, the painted layout gives the height.
    if (json::field(record, "editing") == Json(true) && m_editor)
        return static_cast<const TextCardEditor*>(m_editor.data())->heightAt(width);
    // Direction only mirrors rects and never changes the height, so false serves both.
    return cardGeometry(record, QRect(0, 0, width, 0), row_paint::textStyles(this), false).height;
}

void TextCardDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                const QWidget* view) const
{
    const AppThemeData& theme = AppContext::of(view).theme();
    const AppColors& colors = theme.colors;
    const AppTextStyles& styles = row_paint::textStyles(this);
    row_paint::cardFrame(painter, rect, state, colors, 1);
    // The editor's fields stand over this card.
    if (json::field(record, "editing") == Json(true))
        return;
    const bool rtl = state.rightToLeft;
    const CardGeometry g = cardGeometry(record, rect, styles, rtl);
    QString title = json::text(json::field(record, "label"));
    // An item without a label is titled by its key, here, in the editor and in accessibleText.
    if (title.isEmpty())
        title = json::text(json::field(record, "key"));
    row_paint::text(painter, g.title, title, styles.titleSmall.font, colors.onSurface);
    row_paint::text(painter, g.reset, resetLabel, styles.labelLarge.font, m_actionsEnabled ? colors.primary : colors.outline, Qt::AlignCenter);
    const int descriptionLine = row_paint::lineHeight(styles.bodySmall.font);
    for (int i = 0; i < g.description.size(); ++i) {
        // At the page's side, in its own script's direction.
        const std::optional<Qt::LayoutDirection> direction = typedDirection(g.description.at(i));
        painter->save();
        painter->setLayoutDirection(direction.value_or(rtl ? Qt::RightToLeft : Qt::LeftToRight));
        row_paint::text(painter, QRect(g.descriptionBox.left(), g.descriptionBox.top() + i * descriptionLine, g.descriptionBox.width(), descriptionLine),
                        g.description.at(i), styles.bodySmall.font, colors.onSurfaceVariant, Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
        painter->restore();
    }
    // Captions as the editor's field labels show them.
    const QFont& captionFont = styles.labelLarge.font;
    const QColor& captionInk = styles.labelLarge.color;
    if (!g.valueCaption.isEmpty())
        row_paint::text(painter, g.valueCaption, buttonCaption, captionFont, captionInk);
    paintFieldBox(painter, g.valueBox, g.valueLines, g.valueIsHint, styles.bodyMedium.font, colors, theme.fieldFill, rtl);
    if (json::field(record, "button") != Json(true))
        return;
    row_paint::text(painter, g.styleCaption, styleCaption, captionFont, captionInk);
    paintFieldBox(painter, g.styleBox, {styleLabel(json::field(record, "style"))}, false, styles.bodyMedium.font, colors, theme.fieldFill, rtl);
    const QRect chevron = row_paint::RowLine(g.styleBox.adjusted(0, 0, -8, 0), rtl).takeEnd(20, 20);
    row_paint::drawIcon(painter, chevron, QStringLiteral("expand_more"), 20, colors.onSurfaceVariant);
    row_paint::text(painter, g.emojiCaption, emojiCaption, captionFont, captionInk);
    const QString emoji = json::text(json::field(record, "icon_custom_emoji_id"));
    // The final false puts text with no direction of its own at the left, as in the editor's
    // left-to-right field.
    paintFieldBox(painter, g.emojiBox, {emoji.isEmpty() ? emojiHint : emoji}, emoji.isEmpty(), styles.bodyMedium.font, colors, theme.fieldFill,
             false);

    row_paint::RowLine header(g.advanced, rtl);
    const bool open = json::field(record, "advanced") == Json(true);
    row_paint::drawIcon(painter, header.takeEnd(24, 24), open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 22,
                        colors.onSurfaceVariant);
    const QRect text = header.rest();
    // In a text area 48 high, half is 24: the title spans 2 to 26 and the line below it 24 to 46.
    const int half = text.height() / 2;
    row_paint::text(painter, QRect(text.left(), text.top() + 2, text.width(), half), advancedTitle, styles.bodyMedium.font, colors.onSurface);
    row_paint::text(painter, QRect(text.left(), text.top() + half, text.width(), half - 2), advancedLine, styles.bodySmall.font,
                    colors.onSurfaceVariant);
    if (!open)
        return;
    for (const auto& [caption, box, label, hint, key] :
         {std::tuple{g.urlCaption, g.urlBox, urlCaption, urlHint, "url"}, std::tuple{g.webAppCaption, g.webAppBox, webAppCaption, webAppHint, "web_app_url"}}) {
        row_paint::text(painter, caption, label, captionFont, captionInk);
        const QString typed = json::text(json::field(record, key));
        paintFieldBox(painter, box, {typed.isEmpty() ? hint : typed}, typed.isEmpty(), styles.bodyMedium.font, colors, theme.fieldFill, false);
    }
}

QString TextCardDelegate::accessibleText(const Json& record) const
{
    const QString label = json::text(json::field(record, "label"));
    return label.isEmpty() ? json::text(json::field(record, "key")) : label;
}

RecordRowPart TextCardDelegate::partAt(const Json& record, const QRect& rect, const QPoint& pos, bool rightToLeft) const
{
    // The editor's widgets cover an editing card, so the painted parts beneath must not answer.
    if (json::field(record, "editing") == Json(true))
        return RecordRowPart::body;
    // Uses the same rect and direction as paintRow, or clicks would land on the wrong part in a
    // right-to-left page.
    const CardGeometry g = cardGeometry(record, rect, row_paint::textStyles(this), rightToLeft);
    const std::pair<QRect, CardPart> parts[] = {{g.reset, CardPart::reset},       {g.styleBox, CardPart::style},
                                                {g.emojiBox, CardPart::emoji},    {g.advanced, CardPart::advanced},
                                                {g.urlBox, CardPart::url},        {g.webAppBox, CardPart::webApp},
                                                {g.valueBox, CardPart::value}};
    // CardPart travels as a RecordRowPart number, so a CardPart equal to RecordRowPart::body would
    // be taken for the card itself.
    for (const auto& [box, part] : parts) {
        if (!box.isEmpty() && box.contains(pos))
            return RecordRowPart(int(part));
    }
    return RecordRowPart::body;
}

QWidget* TextCardDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // Without a factory no row can be edited: a null editor tells the view to open none.
    if (!m_factory)
        return nullptr;
    QWidget* editor = m_factory(parent, index.row());
    // Kept so that rowHeight can ask it for its height; rowHeight casts it to TextCardEditor, so
    // the factory must return one.
    m_editor = editor;
    return editor;
}

void TextCardDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    QRect rect = option.rect;
    // The row includes the gap to the next card: with a gap of 16, a row 200 high gives an editor
    // of 184.
    rect.setHeight(qMax(0, rect.height() - rowGap()));
    editor->setGeometry(rect);
}

// Builds the fields from the record and only then connects them, so filling them reports no edit.
// A plain text card gets just the value field; the style, emoji and link widgets exist on button
// cards alone.
TextCardEditor::TextCardEditor(const Json& record, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_key(json::text(json::field(record, "key")))
    , m_actions(std::move(actions))
    , m_button(json::field(record, "button") == Json(true))
{
    setObjectName(QStringLiteral("textCardEditor"));
    if (m_button) {
        m_minLines = 1;
        m_maxLines = 3;
    }
    auto* column = new QVBoxLayout(this);
    // The painted card's padding, so the fields open where their pictures were.
    column->setContentsMargins(cardPadH, cardPadV, cardPadH, cardPadV);
    column->setSpacing(cardGap);

    auto* top = new QHBoxLayout;
    QString title = json::text(json::field(record, "label"));
    if (title.isEmpty())
        title = m_key;
    top->addWidget(ui::label(title, ui::TextStyle::titleSmall, this), 1);
    m_reset = ui::button(resetLabel, ui::ButtonKind::text, {}, this);
    m_reset->setObjectName(QStringLiteral("resetButton"));
    connect(m_reset, &QPushButton::clicked, this, [this] { m_actions.reset(); });
    top->addWidget(m_reset);
    column->addLayout(top);
    if (const QString description = json::text(json::field(record, "description")); !description.isEmpty())
        column->addWidget(ui::mutedLabel(AppFormatters::isolateLeftToRightRuns(description), ui::TextStyle::bodySmall, this));

    auto* valueBlock = new QVBoxLayout;
    valueBlock->setSpacing(captionGap);
    if (m_button)
        valueBlock->addWidget(ui::fieldLabel(buttonCaption, this));
    m_value = new QPlainTextEdit(this);
    m_value->setObjectName(QStringLiteral("valueField"));
    m_value->setTabChangesFocus(true);
    // The default shows only while the value is empty, like the painted hint.
    m_value->setPlaceholderText(json::text(json::field(record, "default")));
    m_value->setPlainText(json::text(json::field(record, "value")));
    followTypedDirection(m_value);
    valueBlock->addWidget(m_value);
    column->addLayout(valueBlock);
    // Resizes first, so the field already has its new height when the owner hears of the edit.
    connect(m_value, &QPlainTextEdit::textChanged, this, [this] {
        fitValue();
        m_actions.valueEdited(m_value->toPlainText());
    });
    // The width is not final yet; resizeEvent measures again once the editor is placed.
    fitValue();

    if (m_button) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* styleBlock = new QVBoxLayout;
        styleBlock->setSpacing(captionGap);
        styleBlock->addWidget(ui::fieldLabel(styleCaption, this));
        m_style = new QComboBox(this);
        m_style->setObjectName(QStringLiteral("styleBox"));
        form_ui::fillButtonStyles(m_style, json::text(json::field(record, "style")));
        styleBlock->addWidget(m_style);
        auto* emojiBlock = new QVBoxLayout;
        emojiBlock->setSpacing(captionGap);
        emojiBlock->addWidget(ui::fieldLabel(emojiCaption, this));
        m_emoji = new QLineEdit(json::text(json::field(record, "icon_custom_emoji_id")), this);
        m_emoji->setObjectName(QStringLiteral("emojiField"));
        m_emoji->setPlaceholderText(emojiHint);
        m_emoji->setLayoutDirection(Qt::LeftToRight);
        emojiBlock->addWidget(m_emoji);
        row->addLayout(styleBlock, 1);
        row->addLayout(emojiBlock, 1);
        column->addLayout(row);

        m_advanced = new QToolButton(this);
        m_advanced->setObjectName(QStringLiteral("advancedToggle"));
        m_advanced->setCheckable(true);
        m_advanced->setAutoRaise(true);
        m_advanced->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_advanced->setFixedHeight(advancedRow);
        m_advanced->setAccessibleName(advancedTitle);
        auto* header = new QHBoxLayout(m_advanced);
        header->setContentsMargins(0, 0, 0, 0);
        auto* headerText = new QVBoxLayout;
        headerText->setSpacing(0);
        for (QLabel* label : {ui::label(advancedTitle, ui::TextStyle::bodyMedium, m_advanced),
                              ui::mutedLabel(advancedLine, ui::TextStyle::bodySmall, m_advanced)}) {
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            headerText->addWidget(label);
        }
        header->addLayout(headerText, 1);
        auto* more = new AppIconView(QStringLiteral("expand_more"), 22);
        auto* less = new AppIconView(QStringLiteral("expand_less"), 22);
        // Both arrows stay in the layout and one is hidden; header belongs to m_advanced, so
        // adding them makes it their parent.
        for (AppIconView* arrow : {more, less}) {
            arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
            header->addWidget(arrow);
        }
        column->addWidget(m_advanced);

        m_overrides = new QWidget(this);
        auto* overrides = new QVBoxLayout(m_overrides);
        overrides->setContentsMargins(0, 0, 0, 0);
        overrides->setSpacing(captionGap);
        overrides->addWidget(ui::fieldLabel(urlCaption, m_overrides));
        m_url = new QLineEdit(json::text(json::field(record, "url")), m_overrides);
        m_url->setObjectName(QStringLiteral("urlField"));
        m_url->setPlaceholderText(urlHint);
        m_url->setLayoutDirection(Qt::LeftToRight);
        overrides->addWidget(m_url);
        overrides->addSpacing(4);
        overrides->addWidget(ui::fieldLabel(webAppCaption, m_overrides));
        m_webApp = new QLineEdit(json::text(json::field(record, "web_app_url")), m_overrides);
        m_webApp->setObjectName(QStringLiteral("webAppField"));
        m_webApp->setPlaceholderText(webAppHint);
        m_webApp->setLayoutDirection(Qt::LeftToRight);
        overrides->addWidget(m_webApp);
        column->addWidget(m_overrides);
        const bool open = json::field(record, "advanced") == Json(true);
        // Set before toggled is connected, so restoring the state is not reported as a change.
        m_advanced->setChecked(open);
        m_overrides->setVisible(open);
        more->setVisible(!open);
        less->setVisible(open);
        // The fields are shown or hidden before heightChanged goes out, so a height asked for in
        // answer already counts them.
        connect(m_advanced, &QToolButton::toggled, this, [this, more, less](bool on) {
            m_overrides->setVisible(on);
            more->setVisible(!on);
            less->setVisible(on);
            m_actions.advancedToggled(on);
            emit heightChanged();
        });

        // Any change sends the whole meta, read from all four widgets, so these connections come
        // after all of them exist.
        const auto metaChanged = [this] { m_actions.metaEdited(meta()); };
        connect(m_style, &QComboBox::currentIndexChanged, this, metaChanged);
        for (QLineEdit* edit : {m_emoji, m_url, m_webApp})
            connect(edit, &QLineEdit::textChanged, this, metaChanged);
    }
    column->addStretch(1);
}

// Only for button cards, as it reads widgets that plain cards do not have. Texts go out as typed;
// metaBody trims them at save.
Json TextCardEditor::meta() const
{
    Json meta = Json::object();
    meta["style"] = form_ui::chosenStyle(m_style);
    meta["icon_custom_emoji_id"] = m_emoji->text().toStdString();
    meta["url"] = m_url->text().toStdString();
    meta["web_app_url"] = m_webApp->text().toStdString();
    return meta;
}

// Brings the fields in line with a record changed elsewhere, touching only those that differ,
// since setting a text again would move the cursor and drop the undo history.
void TextCardEditor::refresh(const Json& record)
{
    // Holds back this editor's own signals, so the fitValue below emits no heightChanged.
    const QSignalBlocker quiet(this);
    const auto setLine = [](QLineEdit* edit, const Json& value) {
        if (edit && edit->text() != json::text(value)) {
            // Without it textChanged would call metaEdited and report the new value as the user's
            // edit.
            const QSignalBlocker blockEdit(edit);
            edit->setText(json::text(value));
        }
    };
    if (const QString value = json::text(json::field(record, "value")); m_value->toPlainText() != value) {
        const QSignalBlocker blockValue(m_value);
        m_value->setPlainText(value);
        fitValue();
    }
    if (!m_button)
        return;
    if (form_ui::chosenStyle(m_style) != json::field(record, "style")) {
        form_ui::fillButtonStyles(m_style, json::text(json::field(record, "style")));
    }
    setLine(m_emoji, json::field(record, "icon_custom_emoji_id"));
    setLine(m_url, json::field(record, "url"));
    setLine(m_webApp, json::field(record, "web_app_url"));
}

// Puts the focus on the part named. A part this card lacks, and reset, leads to the value field
// with the cursor at the end.
void TextCardEditor::focusPart(CardPart part)
{
    switch (part) {
    case CardPart::style:
        if (m_style) {
            m_style->setFocus();
            m_style->showPopup();
            return;
        }
        break;
    case CardPart::emoji:
        if (m_emoji) {
            m_emoji->setFocus();
            return;
        }
        break;
    case CardPart::advanced:
        if (m_advanced) {
            // toggle runs the handler set in the constructor, so the section opens or closes and
            // the owner is told.
            m_advanced->toggle();
            m_advanced->setFocus();
            return;
        }
        break;
    case CardPart::url:
        if (m_url) {
            m_url->setFocus();
            return;
        }
        break;
    case CardPart::webApp:
        if (m_webApp) {
            m_webApp->setFocus();
            return;
        }
        break;
    case CardPart::reset:
    case CardPart::value:
        break;
    }
    m_value->setFocus();
    m_value->moveCursor(QTextCursor::End);
}

void TextCardEditor::fitValue()
{
    // Between its least and most lines, by what it holds.
    const QFontMetrics metrics(m_value->font());
    int lines = 0;
    const int width = qMax(40, m_value->viewport()->width() - 8);
    for (QTextBlock block = m_value->document()->begin(); block.isValid(); block = block.next()) {
        // A blank paragraph is measured as a space, so it counts as a line. With a spacing of 20,
        // bounds 60 high count as 3.
        const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, block.text().isEmpty() ? QStringLiteral(" ") : block.text());
        lines += qMax(1, bounds.height() / qMax(1, metrics.lineSpacing()));
    }
    if (m_value->document()->isEmpty())
        lines = 1;
    // A button holding five lines shows 3 of them and may scroll; at a spacing of 20 the field is
    // then 3 * 20 + 32 = 92 high.
    const int shown = qBound(m_minLines, lines, m_maxLines);
    // Room for the field's frame and padding; past its most lines it scrolls.
    m_value->setVerticalScrollBarPolicy(lines > m_maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int height = shown * metrics.lineSpacing() + valueBoxExtra;
    // Only a real change is set and announced; otherwise the layout pass it causes could keep
    // calling fitValue through resizeEvent.
    if (m_value->height() != height || m_value->minimumHeight() != height) {
        m_value->setFixedHeight(height);
        emit heightChanged();
    }
}

void TextCardEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width wraps the text anew, so the number of lines may change.
    fitValue();
}

// The height the layout needs at a width, for rowHeight; unlike cardGeometry it asks the live
// widgets.
int TextCardEditor::heightAt(int width) const
{
    QLayout* column = layout();
    // Takes in pending changes, such as link fields just shown, before measuring.
    column->activate();
    // A wrapping label makes the height depend on the width; without one the size hint is enough.
    return column->hasHeightForWidth() ? column->totalHeightForWidth(width) : column->totalSizeHint().height();
}

} // namespace orvanta::bots::texts
