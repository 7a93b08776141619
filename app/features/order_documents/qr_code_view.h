#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <vector>

namespace orvanta::order_documents {

// The modules of a QR code: size × size, true for dark.
struct QrMatrix
{
    int size = 0;
    std::vector<bool> dark;

    bool isEmpty() const { return size == 0; }
    bool at(int x, int y) const { return dark[size_t(y) * size_t(size) + size_t(x)]; }
};

// A QR code of the text, drawn dark on white with a quiet zone and a thin
// border; nothing is drawn for empty text.
class QrCodeView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QrCodeView)

public:
    static constexpr int quietModules = 4;

    explicit QrCodeView(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    const QrMatrix& matrix() const { return m_matrix; }

    // Byte mode, error correction M; empty for empty text or when encoding fails.
    static QrMatrix encode(const QString& text);
    // The code at `module` pixels per module with its quiet zone, on white.
    static QImage render(const QrMatrix& matrix, int module);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QrMatrix m_matrix;
};

} // namespace orvanta::order_documents
