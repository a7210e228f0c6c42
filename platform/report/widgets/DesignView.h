#pragma once

#include <QGraphicsView>

class DesignScene;

// The zoomable view of the design page. A zoom of 1 shows the page at its real size on the screen;
// Ctrl and the mouse wheel zoom in and out. A drag that no item takes draws a band, which selects
// the items wholly inside it.
class DesignView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit DesignView(DesignScene* scene, QWidget* parent = nullptr);

    double zoom() const;
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    // The whole page in the view.
    void fitPage();
    // The point of the page in the middle of what the view shows, in 0.1 mm.
    QPoint visibleCenter() const;

signals:
    void zoomChanged(double zoom);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    // Pixels of the screen per 0.1 mm of the page at real size.
    double realScale() const;

    DesignScene* m_scene;
};
