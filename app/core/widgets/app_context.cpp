#include "core/widgets/app_context.h"

#include "core/widgets/app_spacing.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_host.h"

#include <QHash>
#include <QWidget>

namespace orvanta {

namespace {

// Roots by address; an entry leaves with its context or its root.
QHash<const QWidget*, AppContext*>& registry()
{
    static QHash<const QWidget*, AppContext*> roots;
    return roots;
}

// The context installed last: widgets built before they are placed under a
// root (most are) read the app's theme and texts from it.
QPointer<AppContext>& latest()
{
    static QPointer<AppContext> context;
    return context;
}

} // namespace

AppContext::AppContext(QObject* parent)
    : QObject(parent)
    , m_theme(AppTheme::light())
{
}

AppContext::~AppContext()
{
    auto& roots = registry();
    for (auto it = roots.begin(); it != roots.end();) {
        if (it.value() == this)
            it = roots.erase(it);
        else
            ++it;
    }
}

void AppContext::install(QWidget* root, AppContext* context)
{
    if (!root || !context)
        return;
    if (context->m_root && context->m_root != root)
        registry().remove(context->m_root);
    context->m_root = root;
    if (!context->parent())
        context->setParent(root);
    registry().insert(root, context);
    latest() = context;
    QObject::connect(root, &QObject::destroyed, context, [root] { registry().remove(root); });
}

AppContext* AppContext::find(const QWidget* widget)
{
    const auto& roots = registry();
    if (roots.isEmpty())
        return nullptr;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (AppContext* context = roots.value(w))
            return context;
    }
    return nullptr;
}

AppContext& AppContext::of(const QWidget* widget)
{
    if (AppContext* context = find(widget))
        return *context;
    if (AppContext* context = latest())
        return *context;
    // Never deleted: widgets built outside a root (tests, tools) may ask at any time.
    static AppContext* fallback = new AppContext;
    return *fallback;
}

QMargins AppContext::pagePadding(const QWidget* widget) const
{
    return AppSpacing::pagePadding(widget);
}

Navigator* AppContext::navigator() const
{
    return m_navigator;
}

void AppContext::setNavigator(Navigator* navigator)
{
    m_navigator = navigator;
}

void AppContext::setSnackBars(SnackBarHost* host)
{
    m_snackBars = host;
}

SnackBarHost* AppContext::snackBars()
{
    if (!m_snackBars && m_root)
        m_snackBars = new SnackBarHost(m_root);
    return m_snackBars;
}

} // namespace orvanta
