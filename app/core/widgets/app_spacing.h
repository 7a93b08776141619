/*
 * Offers padding and gutter sizes as static functions, taking either a width class or a widget
 * whose class is looked up first and passed to the same tables.
 */
#pragma once

#include "core/widgets/app_breakpoints.h"

#include <QMargins>

class QWidget;

namespace orvanta {

// Page padding and gutters by width class.
class AppSpacing final
{
public:
    static QMargins pagePadding(AppBreakpoints::WidthClass widthClass);
    static int gutter(AppBreakpoints::WidthClass widthClass);

    static QMargins pagePadding(const QWidget* widget) { return pagePadding(AppBreakpoints::classOf(widget)); }
    static int gutter(const QWidget* widget) { return gutter(AppBreakpoints::classOf(widget)); }

    AppSpacing() = delete;
};

} // namespace orvanta
