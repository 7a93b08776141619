#pragma once

#include <QProxyStyle>

namespace orvanta {

// The platform's style with what the app's style sheet cannot draw well
// redrawn in the theme's terms: radio buttons as Material rings, visible in
// both themes (the platform's are drawn for a light window). Colours come from
// the palette the style sheet hands down.
class AppStyle final : public QProxyStyle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppStyle)

public:
    AppStyle();

    // Makes it the application's style, once.
    static void install();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    // A field's clear button draws the app's own icon: Qt's is a PNG, and
    // reading it loads every image plugin installed.
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
};

} // namespace orvanta
