#pragma once

// The row widgets of the product editor (its attribute rows, the matrix of a
// new variable product and the variants of a stored one).
#include "features/catalog/product_form_logic.h"
#include "features/catalog/product_form_page.h"

#include <QString>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace orvanta::catalog {

class ProductNumberField;

// The starting texts of one combination.
struct CreateVariantSeed
{
    product_form::Combo combo;
    QString price = QStringLiteral("0");
    QString compareAt;
    QString stock = QStringLiteral("0");
};

struct ProductFormPage::AttrRowWidgets
{
    QWidget* card = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* options = nullptr;
    QCheckBox* used = nullptr;
    QToolButton* remove = nullptr;
};

struct ProductFormPage::CreateVariantRow
{
    QWidget* card = nullptr;
    QLabel* title = nullptr;
    ProductNumberField* price = nullptr;
    ProductNumberField* compareAt = nullptr;
    ProductNumberField* stock = nullptr;
    QString key;
    product_form::Combo combo;
};

struct ProductFormPage::EditVariantRow
{
    qint64 id = 0;
    QString label;
    std::optional<QString> sku;
    QString status;
    QWidget* card = nullptr;
    ProductNumberField* price = nullptr;
    ProductNumberField* compareAt = nullptr;
    ProductNumberField* stock = nullptr;
    ProductNumberField* barcode = nullptr;
    QToolButton* deactivate = nullptr;
    // What the last load put in the fields.
    QString loadedPrice, loadedCompareAt, loadedStock, loadedBarcode;
    bool stockLocked = false;

    bool inactive() const { return status == QLatin1String("inactive"); }
};

} // namespace orvanta::catalog
