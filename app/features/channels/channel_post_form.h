#pragma once

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace orvanta {
class CoverImageView;
class ProgressRing;
namespace ui {
class BusyButton;
}
} // namespace orvanta

namespace orvanta::channels {

// The composer's form, laid out once: product and templates, picture, text,
// target channels, call-to-action button and send time, then the save
// button. It holds the controls; the composer fills and reads them.
class ChannelPostForm final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChannelPostForm)

public:
    // One platform's target controls.
    struct Target
    {
        QCheckBox* tick = nullptr;
        QWidget* pickerBox = nullptr;
        QComboBox* picker = nullptr;
        QWidget* fieldBox = nullptr;
        QLineEdit* field = nullptr;
        QPushButton* add = nullptr;
    };

    explicit ChannelPostForm(QWidget* parent = nullptr);

    // Product.
    QWidget* freeProductRow = nullptr;
    QWidget* productRow = nullptr;
    QWidget* productThumbBox = nullptr;
    QLabel* productName = nullptr;
    QButtonGroup* templates = nullptr;
    ProgressRing* generating = nullptr;
    // Picture.
    QWidget* photoBox = nullptr;
    CoverImageView* photo = nullptr;
    QPushButton* removePhoto = nullptr;
    QWidget* remoteBox = nullptr;
    QVBoxLayout* remoteHolder = nullptr;
    QPushButton* removeUrl = nullptr;
    QFrame* pickBox = nullptr;
    // Text.
    QLineEdit* title = nullptr;
    QPlainTextEdit* body = nullptr;
    // Targets.
    Target telegram;
    Target bale;
    // Call to action.
    QComboBox* buttonType = nullptr;
    QWidget* customBox = nullptr;
    QLineEdit* buttonText = nullptr;
    QLineEdit* buttonLink = nullptr;
    // Send time.
    QRadioButton* sendNow = nullptr;
    QRadioButton* schedule = nullptr;
    QLabel* scheduleText = nullptr;
    QPushButton* pickTime = nullptr;
    ui::BusyButton* save = nullptr;

signals:
    void pickPhotoRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* section(const QString& heading, QVBoxLayout** content);
    void buildProduct(QVBoxLayout* column);
    void buildPicture(QVBoxLayout* column);
    void buildText(QVBoxLayout* column);
    Target buildTarget(QVBoxLayout* column, bool bale);
    void buildButton(QVBoxLayout* column);
    void buildTime(QVBoxLayout* column);
};

} // namespace orvanta::channels
