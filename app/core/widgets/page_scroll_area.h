#pragma once

#include <QScrollArea>

namespace orvanta {

// The scroll area of pages, sheets and tabs. A control disabled while it has
// focus (a save button going busy) would hand focus to the next one, and a
// plain scroll area would then scroll that one into view, away from where the
// user is: here the control keeps it to come back to (focus_return.h).
class PageScrollArea : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageScrollArea)

public:
    explicit PageScrollArea(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
};

// A page's body that scrolls: the content in a frame of at most maxWidth
// (AppContentFrame), as wide as the view, without a frame line.
PageScrollArea* scrollingBody(QWidget* content, int maxWidth = 1280, QWidget* parent = nullptr);

} // namespace orvanta
