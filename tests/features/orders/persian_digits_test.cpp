// On a Persian screen every count, amount and time is written in Persian
// digits: a walk over what the manual order form, its customer picker and the
// customer message editor show finds no Latin digit outside what the user
// typed.
#include "features/orders/order_form_fixture.h"

#include "core/l10n/app_formatters.h"
#include "core/widgets/customer_message_dialog.h"
#include "features/orders/customer_picker_sheet.h"
#include "features/orders/order_form_tile.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

using namespace orvanta::orders;

using namespace orvanta;

namespace {

class PersianDigitsTest : public test::OrderFormTest
{
protected:
    // The texts under root that hold an ASCII digit: labels and buttons on
    // screen, every item of every combo box, and the number fields the
    // screen writes itself. Fields the user types into are not read.
    static QStringList latinDigits(QWidget* root, const QStringList& writtenFields = {})
    {
        static const QRegularExpression digit(QStringLiteral("[0-9]"));
        QStringList texts;
        for (QLabel* label : root->findChildren<QLabel*>()) {
            if (label->isVisibleTo(root))
                texts << label->text();
        }
        for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
            if (button->isVisibleTo(root))
                texts << button->text();
        }
        for (QComboBox* combo : root->findChildren<QComboBox*>()) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        }
        for (const QString& name : writtenFields) {
            if (auto* field = root->findChild<QLineEdit*>(name))
                texts << field->text();
        }
        QStringList found;
        for (const QString& text : std::as_const(texts)) {
            if (text.contains(digit))
                found << text;
        }
        return found;
    }

    static OrderLineDraft named(qint64 variantId, const QString& name, double price, qint64 quantity)
    {
        OrderLineDraft line = test::OrderFormTest::line(variantId, price, quantity);
        line.name = name;
        return line;
    }
};

TEST_F(PersianDigitsTest, TheManualOrderFormWritesEveryNumberInPersian)
{
    openLoaded({Json{{"id", 21}, {"name", "ریحانه صادقی"}, {"phone", "09122220001"}, {"channel", "instagram"}}, std::nullopt});
    page->addLineDraft(named(5001, QStringLiteral("مانتو لینن"), 1850000, 2));
    page->addLineDraft(named(5002, QStringLiteral("روسری نخی"), 320000, 12));
    page->selectShippingMethod(QStringLiteral("2"));
    type(field("discountField"), QStringLiteral("150000")); // typed: read, never rewritten
    EXPECT_EQ(latinDigits(page, {QStringLiteral("shippingCostField")}), QStringList());
    EXPECT_EQ(field("discountField")->text(), QStringLiteral("150000"));

    // A method without a price, then "no method": the zero the form writes is Persian too.
    page->selectShippingMethod(QStringLiteral("4"));
    EXPECT_EQ(latinDigits(page, {QStringLiteral("shippingCostField")}), QStringList());
}

TEST_F(PersianDigitsTest, TheCustomerPickerShowsPhonesInPersian)
{
    openLoaded();
    page->setUseExistingCustomer(true);
    QTest::mouseClick(page->findChild<OrderFormTile*>(QStringLiteral("customerTile")), Qt::LeftButton);
    auto* sheet = waitForOpen<CustomerPickerSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->isLoading(); }));
    ASSERT_FALSE(sheet->rows().isEmpty());
    EXPECT_EQ(latinDigits(sheet), QStringList());
}

TEST_F(PersianDigitsTest, TheMessageEditorCountsInPersianAndFollowsTheTypedText)
{
    CustomerMessageDialog dialog(root.get());
    dialog.show();
    dialog.field()->setPlainText(QStringLiteral("سلام، سفارش شما امروز ارسال شد."));
    EXPECT_EQ(latinDigits(&dialog), QStringList());
    EXPECT_EQ(dialog.counterLabel()->text(), AppFormatters::integer(dialog.finalBody().size()) + QStringLiteral(" / ")
                                                 + AppFormatters::integer(CustomerMessageDialog::textLimit));
    // Persian typed: the field reads from the right, with the caret there.
    const QTextOption option = dialog.field()->document()->defaultTextOption();
    EXPECT_EQ(option.textDirection(), Qt::RightToLeft);
    EXPECT_TRUE(option.alignment() & Qt::AlignRight);
    dialog.field()->moveCursor(QTextCursor::End);
    const int end = dialog.field()->cursorRect().x();
    dialog.field()->moveCursor(QTextCursor::Start);
    const int start = dialog.field()->cursorRect().x();
    EXPECT_GT(start, dialog.field()->viewport()->width() * 3 / 4);
    EXPECT_LT(end, start);
}

} // namespace
