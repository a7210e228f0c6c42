#pragma once

#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>
#include <memory>

// A paint device that keeps the texts painted on it and where their baselines start, in the
// device's coordinates, and draws nothing else.
class TextRecorder : public QPaintDevice
{
public:
    struct Text
    {
        QString text;
        QPointF origin;
    };

    explicit TextRecorder(QSize size);
    ~TextRecorder() override;

    QPaintEngine* paintEngine() const override;
    const QList<Text>& texts() const { return m_texts; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize m_size;
    QList<Text> m_texts;
    std::unique_ptr<Engine> m_engine;
};
