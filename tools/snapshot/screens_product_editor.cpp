// The product editor (new simple, new variable, stored with images, a
// WordPress product) and the categories page against the seeded store.
#include "snapshot_registry.h"

#include "core/session/session_state.h"
#include "core/widgets/navigator.h"
#include "dev_server.h"
#include "features/catalog/categories_page.h"
#include "features/catalog/product_form_page.h"

#include <QLineEdit>

using namespace orvanta::catalog;

using namespace orvanta;
using snapshot::Environment;

namespace {

// Pushes the form over an empty root page and returns once its state has content and no fetch is
// running, so callers can fill the fields straight away. The page is on the navigator by then,
// which is why the builders return nullptr instead of the page. Passing no id opens the form for a
// new product.
ProductFormPage* editor(Environment& env, std::optional<qint64> id)
{
    env.signIn();
    auto* page = new ProductFormPage(env.session, id);
    env.navigator.setRoot(new QWidget);
    (void)env.navigator.push(page);
    env.waitUntil([page] { return !page->state().isFetching() && page->state().hasContent(); });
    return page;
}

} // namespace

ORVANTA_SNAPSHOT_SCREEN(product_new_simple, "product_new_simple", [](Environment& env) -> QWidget* {
    ProductFormPage* page = editor(env, std::nullopt);
    page->findChild<QLineEdit*>(QStringLiteral("nameField"))->setText(QStringLiteral("گلدان سفالی لعاب‌دار"));
    // The text is 1,250,000 in Persian digits with grouping commas, so the field is shown with
    // localized input.
    page->findChild<QLineEdit*>(QStringLiteral("priceField"))->setText(QStringLiteral("۱,۲۵۰,۰۰۰"));
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(product_new_variable, "product_new_variable", [](Environment& env) -> QWidget* {
    ProductFormPage* page = editor(env, std::nullopt);
    page->setType(QStringLiteral("variable"));
    page->addAttributeRow();
    // findChildren returns a list of the fields that exist at that moment, so both lookups come
    // after setType and addAttributeRow. The lines below use index 0 and 1, so each list must hold
    // two rows, and a name is paired with its options by position.
    const auto names = page->findChildren<QLineEdit*>(QStringLiteral("attributeName"));
    const auto options = page->findChildren<QLineEdit*>(QStringLiteral("attributeOptions"));
    names[0]->setText(QStringLiteral("رنگ"));
    // One field takes all values of an attribute, here two, separated by the Persian comma.
    options[0]->setText(QStringLiteral("فیروزه‌ای، لاجوردی"));
    names[1]->setText(QStringLiteral("اندازه"));
    options[1]->setText(QStringLiteral("کوچک، بزرگ"));
    return nullptr;
})

// A stored variable product with two images.
ORVANTA_SNAPSHOT_SCREEN(product_stored, "product_stored", [](Environment& env) -> QWidget* {
    editor(env, 321);
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(product_wordpress, "product_wordpress", [](Environment& env) -> QWidget* {
    editor(env, 305);
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(categories, "categories", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new CategoriesPage(env.session);
    env.navigator.setRoot(new QWidget);
    (void)env.navigator.push(page);
    env.waitUntil([page] { return !page->state().isFetching() && page->state().hasContent(); });
    return nullptr;
})
