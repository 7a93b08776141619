#include "core/widgets/page_scroll_area.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

using namespace orvanta;

namespace {

// A form in a page's scroll area: the control that goes busy, then a field
// holding text that Qt would hand the focus on to.
struct Form
{
    explicit Form(QWidget* busy)
        : control(busy)
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->addWidget(control);
        next = new QLineEdit(QStringLiteral("09121234567"));
        column->addWidget(next);
        other = new QLineEdit;
        column->addWidget(other);
        area.setWidgetResizable(true);
        area.setWidget(content);
        area.resize(300, 200);
        area.show();
        QApplication::setActiveWindow(&area);
        control->setFocus(Qt::MouseFocusReason);
    }

    PageScrollArea area;
    QWidget* control;
    QLineEdit* next = nullptr;
    QLineEdit* other = nullptr;
};

} // namespace

// While a control is disabled for a request, typing must not land in the next
// field (nor select its text); once enabled the control has the focus back.
TEST(FocusReturnTest, ABusyControlGetsItsFocusBack)
{
    const std::pair<const char*, std::function<QWidget*()>> controls[] = {
        {"field", [] { return new QLineEdit(QStringLiteral("ali")); }},
        {"button", [] { return new QPushButton(QStringLiteral("ذخیره")); }},
        {"switch", [] { return new QCheckBox(QStringLiteral("کمپین")); }},
    };
    for (const auto& [name, make] : controls) {
        Form form(make());
        ASSERT_EQ(QApplication::focusWidget(), form.control) << name;
        form.control->setEnabled(false);
        EXPECT_EQ(QApplication::focusWidget(), nullptr) << name;
        EXPECT_FALSE(form.next->hasSelectedText()) << name;
        form.control->setEnabled(true);
        EXPECT_EQ(QApplication::focusWidget(), form.control) << name;
    }
}

// A place the user chose while the control was busy is kept.
TEST(FocusReturnTest, FocusTheUserMovedStaysWhereTheyPutIt)
{
    Form form(new QPushButton(QStringLiteral("ذخیره")));
    form.control->setEnabled(false);
    form.other->setFocus(Qt::MouseFocusReason);
    form.control->setEnabled(true);
    EXPECT_EQ(QApplication::focusWidget(), form.other);

    // Disabled and enabled again later, without focus, it takes none.
    form.control->setEnabled(false);
    form.control->setEnabled(true);
    EXPECT_EQ(QApplication::focusWidget(), form.other);
}
