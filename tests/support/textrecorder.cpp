/*
 * A paint engine that draws nothing but records each text item: its text, and its origin mapped
 * through the painter's transform, go into the list the TextRecorder owns. The device reports its
 * own size, a 32-bit depth, 96 dpi and a pixel ratio of 1, not any screen's values.
 */
#include "textrecorder.h"

#include <QPainter>

class TextRecorder::Engine : public QPaintEngine
{
public:
    explicit Engine(QList<Text>& texts) : QPaintEngine(AllFeatures), m_texts(texts) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& origin, const QTextItem& item) override
    {
        // The origin comes in the painter's logical coordinates; mapping it through the transform
        // gives device coordinates, so origin (10,20) under translate(5,5) is recorded as (15,25).
        m_texts.append({item.text(), painter()->transform().map(origin)});
    }
    Type type() const override { return User; }

private:
    QList<Text>& m_texts;
};

TextRecorder::TextRecorder(QSize size) : m_size(size), m_engine(std::make_unique<Engine>(m_texts)) {}

TextRecorder::~TextRecorder() = default;

QPaintEngine* TextRecorder::paintEngine() const { return m_engine.get(); }

int TextRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth: return m_size.width();
    case PdmHeight: return m_size.height();
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 96;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    default: return QPaintDevice::metric(metric);
    }
}
