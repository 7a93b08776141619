/*
 * Shows one shipping method as an editable card. The widgets are first filled from the draft in
 * m_method; after that each user edit is written to the draft, and refresh() derives the title,
 * icon, visible parts and status lines from it before emitting changed(). Moving and removing are
 * left to the callbacks in Actions, since they concern the list around the card. The constructor
 * has to build all the widgets before its closing refresh(), which touches nearly all of them.
 */
#include "features/order_documents/shipping_method_card.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/plain_tool_tip.h"
#include "features/order_documents/shipping_method_draft.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::order_documents {

namespace {

// One line, cut with an ellipsis where the room ends.
class ElidedLabel final : public QLabel
{
public:
    // The title contains text typed by the user, so it is shown as plain text, not as markup. The
    // Ignored width policy keeps a long title from widening the card; the label takes whatever
    // room the row leaves.
    explicit ElidedLabel(QWidget* parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(false);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    // The whole text is kept apart because QLabel::text() holds only the cut version. The tooltip
    // shows it in full.
    void setFullText(const QString& text)
    {
        m_full = text;
        setToolTip(ui::plainToolTip(text));
        elide();
    }
    QString fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // Cuts again from the full text, so a title that was shortened grows back when the card
        // widens.
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, qMax(0, width()))); }

    QString m_full;
};

QString priceLineText(const QString& price)
{
    // Text that does not parse, and amounts of zero or less, fall back to the general hint, so no
    // meaningless sum is shown while the user types.
    const auto amount = shipping::parseAmount(price);
    if (amount && *amount > 0)
        return QStringLiteral("مبلغ: ") + AppFormatters::money(*amount);
    return QStringLiteral("هزینه ثابت دریافتی از مشتری");
}

} // namespace

ShippingMethodCard::ShippingMethodCard(int index, ShippingMethodDraft& method, Actions actions, QWidget* parent)
    : QFrame(parent)
    , m_index(index)
    , m_method(method)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("shippingMethodCard"));
    setProperty("card", true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    column->addWidget(buildHeader());

    m_name = documents_ui::field(QStringLiteral("نام روش ارسال (مثلاً پست پیشتاز یا تیپاکس)"), QStringLiteral("methodNameField"), this);
    m_name.edit->setText(m_method.name);
    // textEdited fires for typing only, not for setText(), so filling the field does not write
    // back to the draft.
    connect(m_name.edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_method.name = text;
        refresh();
    });
    column->addWidget(m_name.widget);

    // Built before the price field although its click handlers use m_price; they run only on a
    // later click, when the field exists.
    column->addWidget(buildCostChoice());

    m_price = documents_ui::field(QStringLiteral("هزینه ارسال"), QStringLiteral("methodPriceField"), this,
                                  {.suffix = QStringLiteral("تومان"), .number = true});
    m_price.edit->setText(m_method.price);
    m_price.line->show();
    connect(m_price.edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_method.price = text;
        // A new edit drops the earlier error, which referred to the old text.
        setPriceError({});
        refresh();
    });
    column->addWidget(m_price.widget);

    const AppColors& colors = AppContext::of(this).colors();
    m_codInfo = documents_ui::infoBox(
        QStringLiteral("در حالت «پس\u200Cکرایه»، کرایه توسط مشتری در مقصد پرداخت می\u200Cشود؛ مگر اینکه سفارش به سقف ارسال رایگان برسد."),
        colors.secondaryContainer, colors.onSecondaryContainer, this);
    column->addWidget(m_codInfo);

    m_eligible = new QCheckBox(QStringLiteral("مشمول ارسال رایگان سراسری شود"), this);
    m_eligible->setObjectName(QStringLiteral("eligibleBox"));
    // Set before the connect below, because toggled also fires for changes made in code; refresh()
    // would then reach widgets not built yet, such as m_active.line.
    m_eligible->setChecked(m_method.freeShippingEligible);
    connect(m_eligible, &QCheckBox::toggled, this, [this](bool on) {
        m_method.freeShippingEligible = on;
        refresh();
    });
    column->addWidget(m_eligible);
    m_eligibleLine = ui::mutedLabel({}, ui::TextStyle::bodySmall, this);
    m_eligibleLine->setObjectName(QStringLiteral("eligibleLine"));
    column->addWidget(m_eligibleLine);

    column->addWidget(ui::fieldLabel(QStringLiteral("سامانه پیگیری و استعلام مرسوله"), this));
    m_provider = new QComboBox(this);
    m_provider->setObjectName(QStringLiteral("providerBox"));
    for (const auto& [key, text] : shipping::trackingProviders())
        m_provider->addItem(text, key ? QVariant(*key) : QVariant());
    // An unset provider is looked up as an invalid QVariant, the same value the loop above stores
    // for an entry without a key.
    int current = m_provider->findData(m_method.trackingProvider ? QVariant(*m_method.trackingProvider) : QVariant());
    if (current < 0) {
        // A service this client does not know: kept as it is unless another is chosen.
        m_provider->addItem(*m_method.trackingProvider, *m_method.trackingProvider);
        // The added entry is the last: a list of 4 becomes 5 and the index is 4. Its key doubles
        // as its text, so choosing it again writes the same key back.
        current = m_provider->count() - 1;
    }
    m_provider->setCurrentIndex(current);
    // activated fires only for a choice by the user, so setCurrentIndex() above leaves the draft
    // alone. An invalid key turns back into an unset provider.
    connect(m_provider, &QComboBox::activated, this, [this](int i) {
        const QVariant key = m_provider->itemData(i);
        m_method.trackingProvider = key.isValid() ? std::optional<QString>(key.toString()) : std::nullopt;
        refresh();
    });
    column->addWidget(m_provider);
    column->addWidget(ui::mutedLabel(QStringLiteral("برای تولید خودکار لینک رهگیری مرسوله پس از ارسال"), ui::TextStyle::bodySmall, this));

    m_eta = documents_ui::field(QStringLiteral("زمان تقریبی تحویل (اختیاری)"), QStringLiteral("methodEtaField"), this,
                                {.hint = QStringLiteral("مثلاً: ۲ تا ۴ روز کاری، تحویل همان روز")});
    m_eta.edit->setText(m_method.eta);
    // Emits changed() directly, as refresh() sets no text or visibility from the delivery time.
    connect(m_eta.edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_method.eta = text;
        emit changed();
    });
    column->addWidget(m_eta.widget);

    m_active = documents_ui::switchRow(QStringLiteral("فعال برای مشتری"), QStringLiteral("activeSwitch"), this);
    m_active.check->setChecked(m_method.isActive);
    connect(m_active.check, &QCheckBox::toggled, this, [this](bool on) {
        m_method.isActive = on;
        refresh();
    });
    column->addWidget(m_active.widget);
    // Brings the derived parts in line with the draft. The changed() it emits comes before the
    // creator has a pointer to connect to, so listeners should not wait for it.
    refresh();
}

QWidget* ShippingMethodCard::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_icon = new QLabel(header);
    m_icon->setObjectName(QStringLiteral("methodIcon"));
    row->addWidget(m_icon);
    // refresh() casts m_title back to ElidedLabel, so the object created here must stay of that
    // type.
    auto* title = new ElidedLabel(header);
    title->setObjectName(QStringLiteral("methodTitle"));
    ui::setTextStyle(title, ui::TextStyle::titleSmall);
    m_title = title;
    row->addWidget(m_title, 1);

    m_up = ui::iconButton(QStringLiteral("arrow_upward"), QStringLiteral("انتقال به بالا"), header);
    m_up->setObjectName(QStringLiteral("moveUpButton"));
    // An empty callback means the card cannot move that way, and its button is disabled. The
    // handler checks again before calling.
    m_up->setEnabled(bool(m_actions.moveUp));
    connect(m_up, &QToolButton::clicked, this, [this] {
        if (m_actions.moveUp)
            m_actions.moveUp();
    });
    m_down = ui::iconButton(QStringLiteral("arrow_downward"), QStringLiteral("انتقال به پایین"), header);
    m_down->setObjectName(QStringLiteral("moveDownButton"));
    m_down->setEnabled(bool(m_actions.moveDown));
    connect(m_down, &QToolButton::clicked, this, [this] {
        if (m_actions.moveDown)
            m_actions.moveDown();
    });
    m_remove = ui::iconButton(QStringLiteral("delete_outline"), QStringLiteral("حذف روش"), header);
    m_remove->setObjectName(QStringLiteral("removeButton"));
    // The callback is the last step of the handler, so nothing here touches the card once the
    // action has returned.
    connect(m_remove, &QToolButton::clicked, this, [this] {
        if (m_actions.remove)
            m_actions.remove();
    });
    for (QToolButton* b : {m_up, m_down, m_remove})
        row->addWidget(b);
    return header;
}

QWidget* ShippingMethodCard::buildCostChoice()
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(ui::fieldLabel(QStringLiteral("نوع هزینه ارسال:"), box));
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    m_costGroup = new QButtonGroup(box);
    m_costGroup->setExclusive(true);
    for (const auto& choice : shipping::costTypes()) {
        // A copy for the lambda to capture by value, since the click comes long after the loop
        // variable is gone.
        const QString type = choice.first;
        QPushButton* segment = documents_ui::chip(choice.second, box);
        // costButton() finds the segment by this name, so the prefix has to match there.
        segment->setObjectName(QStringLiteral("cost_") + type);
        segment->setCheckable(true);
        m_costGroup->addButton(segment);
        row->addWidget(segment, 1);
        connect(segment, &QPushButton::clicked, this, [this, type] {
            m_method.setCostType(type);
            // Reloads the field so it shows the price the draft holds after the switch. The old
            // error is cleared too, as it may not apply to the new type.
            m_price.edit->setText(m_method.price);
            setPriceError({});
            refresh();
        });
    }
    column->addLayout(row);
    return box;
}

QAbstractButton* ShippingMethodCard::costButton(const QString& type) const
{
    // Null for a type without a segment. refresh() uses the result unchecked, which holds because
    // it walks the same costTypes() list the segments were built from.
    return findChild<QAbstractButton*>(QStringLiteral("cost_") + type);
}

void ShippingMethodCard::setPriceError(const QString& message)
{
    documents_ui::setFieldError(m_price, message);
}

void ShippingMethodCard::refresh()
{
    const QString name = m_method.name.trimmed();
    // The index counts from zero and the title from one: index 0 with the name " Post " gives "روش
    // 1 · Post". A blank name leaves only the number.
    QString title = QStringLiteral("روش ") + QString::number(m_index + 1);
    if (!name.isEmpty())
        title += QStringLiteral(" · ") + name;
    static_cast<ElidedLabel*>(m_title)->setFullText(title);
    m_icon->setPixmap(AppAssets::icon(shipping::iconFor(m_method), AppAssets::IconStyle::Outlined,
                                      AppContext::of(this).colors().primary)
                          .pixmap(24, 24));

    for (const auto& [type, label] : shipping::costTypes()) {
        auto* segment = static_cast<QPushButton*>(costButton(type));
        // Setting the check in code does not emit clicked, so the segment's handler is not run
        // again from here.
        segment->setChecked(m_method.costType == type);
        documents_ui::setChipSelected(segment, m_method.costType == type);
    }
    // Only a fixed cost shows the price field, and the free-shipping box appears for fixed and
    // cod. Hiding a part does not clear its value in the draft.
    const bool fixed = m_method.costType == QLatin1String("fixed");
    const bool cod = m_method.costType == QLatin1String("cod");
    m_price.widget->setVisible(fixed);
    m_price.line->setText(priceLineText(m_method.price));
    m_codInfo->setVisible(cod);
    m_eligible->setVisible(fixed || cod);
    m_eligibleLine->setVisible(fixed || cod);
    m_eligibleLine->setText(cod ? QStringLiteral("اگر مشتری به سقف ارسال رایگان برسد، این روش به عنوان ارسال رایگان نمایش داده می\u200Cشود")
                                : QStringLiteral("اگر مشتری به سقف آستانه ارسال رایگان برسد، این روش رایگان می\u200Cشود"));
    m_active.line->setText(m_method.isActive ? QStringLiteral("در گزینه\u200Cهای انتخابی مشتری نمایش داده می\u200Cشود")
                                             : QStringLiteral("موقتاً غیرفعال و مخفی برای خریدار"));
    // Emitted on each refresh, even if nothing differs. A listener must not lead straight back
    // into refresh(), or the two would call each other without end.
    emit changed();
}

} // namespace orvanta::order_documents
