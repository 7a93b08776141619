// The rule editor's products: the one a reply shows, or a showcase of several.
#include "features/channels/widgets/instagram_keyword_rule_editor.h"

#include "core/api/answer_reader.h"
#include "core/widgets/app_context.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/page/page_state.h"
#include "core/session/session_state.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/embedded_record_list.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/inbox_catalog_picker.h"
#include "core/widgets/instagram_media_attach_field.h"
#include "core/widgets/form_section_title.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/reveal.h"
#include "core/widgets/search_field.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "features/channels/widgets/instagram_cursor_paging.h"
#include "features/channels/widgets/instagram_post_row_delegate.h"
#include "features/channels/widgets/keyword_form_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace orvanta::channels {

namespace {

using keyword_text::pick;

// refreshProducts disables the showcase button at this count and pickShowcase refuses to open on
// it. The button texts spell out the ten by hand, so they have to change along with it.
constexpr int maxShowcase = 10;

// A numeric id goes through json::truncated; any other is read as text, trimmed, and handed to
// json::integer as a JSON string, so " 42 " can still give 42. Callers drop a product for which
// this returns nothing.
std::optional<qint64> productIdOf(const Json& product)
{
    const Json& id = json::field(product, "id");
    if (id.is_number())
        return json::truncated(id.get<double>());
    return json::integer(Json(json::text(id).trimmed().toStdString()));
}

} // namespace

// Sets the product widgets from m_draft and m_options and changes neither, so a change to the
// product has to reach the draft first and the screen after.
void InstagramKeywordRuleEditor::refreshProducts()
{
    const QString name = m_draft.productName.value_or(QString());
    m_productButton->setText(!name.isEmpty() ? pick(QStringLiteral("محصول: "), QStringLiteral("Product: ")) + name
                                             : pick(QStringLiteral("انتخاب محصول"), QStringLiteral("Select product")));
    m_removeProduct->setVisible(m_draft.productId.has_value());

    // Pack mode counts only while there are packs to offer: a draft set to it with an empty list
    // shows the product chips instead of an empty box.
    const bool packs = !m_options.vitrinePacks.isEmpty();
    const bool packMode = packs && m_draft.vitrinePickMode == InstagramVitrinePickMode::pack;
    m_packChoice->setVisible(packs);
    ui::setChipSelected(m_fromPack, packMode);
    ui::setChipSelected(m_fromProducts, !packMode);
    m_packBox->setVisible(packMode);
    // Stays -1, which clears the box, when the draft has no pack or its pack is not among the
    // options.
    int current = -1;
    for (int i = 0; i < m_options.vitrinePacks.size(); ++i) {
        if (m_draft.vitrineId && m_options.vitrinePacks.at(i).id == *m_draft.vitrineId) {
            current = i;
            break;
        }
    }
    {
        // Filling the box from the draft must not emit its signals as if the user had chosen.
        QSignalBlocker block(m_packBox);
        m_packBox->setCurrentIndex(current);
    }
    m_productChips->setVisible(!packMode);
    m_showcaseButton->setVisible(!packMode);
    // takeAt hands over the layout item but not the widget in it, so both are deleted.
    while (QLayoutItem* item = m_productChipLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < m_draft.productIds.size(); ++i) {
        // value() gives an empty string past the end, so a names list shorter than the ids is
        // allowed; such a chip reads "#42" for id 42.
        const QString chipName = m_draft.productNames.value(i);
        const QString label = chipName.isEmpty() ? QStringLiteral("#") + QString::number(m_draft.productIds.at(i)) : chipName;
        // The chip remembers a position, not an id, so every change of the list needs the chips
        // rebuilt.
        m_productChipLayout->addWidget(ui::removableChip(label, this, [this, i] { removeShowcaseProduct(i); }, m_productChips));
    }
    m_showcaseButton->setText(m_draft.productIds.isEmpty()
                                  ? pick(QStringLiteral("انتخاب محصولات (تا ۱۰)"), QStringLiteral("Select products (up to 10)"))
                                  : pick(QStringLiteral("محصول دیگر (تا ۱۰)"), QStringLiteral("Another product (up to 10)")));
    m_showcaseButton->setEnabled(m_draft.productIds.size() < maxShowcase);
}

// The draft stays untouched until the picker has answered with an object whose id can be read;
// cancelling leaves the earlier choice.
OwnedTask<> InstagramKeywordRuleEditor::pickProduct()
{
    if (!keywordRulePickers().product)
        co_return;
    const std::optional<Json> product = co_await keywordRulePickers().product(this, m_session);
    if (!product || !product->is_object())
        co_return;
    const std::optional<qint64> id = productIdOf(*product);
    if (!id)
        co_return;
    const QString name = json::text(*product, "name");
    m_draft.productId = id;
    m_draft.productName = name;
    // The single product also becomes the whole showcase: picking 42 turns a list of 7 and 9 into
    // 42 alone.
    m_draft.productIds = {*id};
    m_draft.productNames = {name};
    refresh();
}

// The answer replaces the list rather than adding to it, which is why the picker is given the
// current ids. No answer or an empty array leaves the draft as it was.
OwnedTask<> InstagramKeywordRuleEditor::pickShowcase()
{
    if (m_draft.productIds.size() >= maxShowcase || !keywordRulePickers().showcase)
        co_return;
    const std::optional<Json> products = co_await keywordRulePickers().showcase(this, m_session, m_draft.productIds);
    if (!products || !products->is_array() || products->empty())
        co_return;
    QList<qint64> ids;
    QStringList names;
    for (const Json& product : *products) {
        const std::optional<qint64> id = productIdOf(product);
        // The first of a repeated id wins and the order is kept: 5, 9, 5 becomes 5, 9. Skipping
        // here, before either append, keeps ids and names paired by position.
        if (!id || ids.contains(*id))
            continue;
        const Json& name = json::field(product, "name");
        ids.append(*id);
        names.append(name.is_null() ? QStringLiteral("#") + QString::number(*id) : json::text(name));
    }
    m_draft.productIds = ids;
    m_draft.productNames = names;
    // The first of the showcase doubles as the single product, as pickProduct does the other way
    // round.
    m_draft.productId = ids.isEmpty() ? std::nullopt : std::optional(ids.first());
    m_draft.productName = names.isEmpty() ? std::nullopt : std::optional(names.first());
    refresh();
}

// Removing the first of 5 and 9 makes 9 the single product; removing the last one left clears it.
void InstagramKeywordRuleEditor::removeShowcaseProduct(int index)
{
    if (index < 0 || index >= m_draft.productIds.size())
        return;
    m_draft.productIds.removeAt(index);
    if (index < m_draft.productNames.size())
        m_draft.productNames.removeAt(index);
    m_draft.productId = m_draft.productIds.isEmpty() ? std::nullopt : std::optional(m_draft.productIds.first());
    m_draft.productName = m_draft.productNames.isEmpty() ? std::nullopt : std::optional(m_draft.productNames.first());
    // The chip that asked is deleted by the refresh: let its click end first.
    QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

} // namespace orvanta::channels
