#pragma once

class QWidget;

namespace orvanta {

// Width classes of the window that holds a widget.
class AppBreakpoints final
{
public:
    enum class WidthClass { Compact, Tablet, Desktop };

    static constexpr int expandedMin = 600;
    static constexpr int desktopMin = 1024;

    static constexpr WidthClass classOf(int width)
    {
        return width >= desktopMin ? WidthClass::Desktop : width >= expandedMin ? WidthClass::Tablet : WidthClass::Compact;
    }
    static constexpr bool isCompact(int width) { return width < expandedMin; }
    static constexpr bool isExpanded(int width) { return width >= expandedMin; }
    static constexpr bool isTablet(int width) { return width >= expandedMin && width < desktopMin; }
    static constexpr bool isDesktop(int width) { return width >= desktopMin; }

    // The outermost window a widget belongs to: dialogs and sheets opened over
    // a page measure the page's window, not their own frame.
    static QWidget* rootWindow(const QWidget* widget);
    // Logical width of that window (0 without a widget).
    static int widthOf(const QWidget* widget);

    static WidthClass classOf(const QWidget* widget) { return classOf(widthOf(widget)); }
    static bool isCompact(const QWidget* widget) { return isCompact(widthOf(widget)); }
    static bool isExpanded(const QWidget* widget) { return isExpanded(widthOf(widget)); }
    static bool isTablet(const QWidget* widget) { return isTablet(widthOf(widget)); }
    static bool isDesktop(const QWidget* widget) { return isDesktop(widthOf(widget)); }

    AppBreakpoints() = delete;
};

} // namespace orvanta
