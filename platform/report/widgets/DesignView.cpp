#include "DesignView.h"

#include "DesignScene.h"

#include <QWheelEvent>

namespace {

constexpr double kStep = 1.25;
constexpr double kSmallest = 0.1;
constexpr double kLargest = 8;

}

DesignView::DesignView(DesignScene* scene, QWidget* parent) : QGraphicsView(scene, parent), m_scene(scene)
{
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // A band gathers the items wholly inside it: the boxes of a form touch the lines around them,
    // and a scan beneath the form is never caught by a band drawn over it.
    setDragMode(RubberBandDrag);
    setRubberBandSelectionMode(Qt::ContainsItemShape);
    setTransformationAnchor(AnchorUnderMouse);
    setFocusPolicy(Qt::StrongFocus);
    setZoom(1);
}

double DesignView::realScale() const
{
    return logicalDpiX() / kTenthsPerInch;
}

double DesignView::zoom() const
{
    return transform().m11() / realScale();
}

void DesignView::setZoom(double zoom)
{
    zoom = qBound(kSmallest, zoom, kLargest);
    setTransform(QTransform::fromScale(zoom * realScale(), zoom * realScale()));
    emit zoomChanged(zoom);
}

void DesignView::zoomIn()
{
    setZoom(zoom() * kStep);
}

void DesignView::zoomOut()
{
    setZoom(zoom() / kStep);
}

void DesignView::fitPage()
{
    fitInView(m_scene->pageRect(), Qt::KeepAspectRatio);
    emit zoomChanged(zoom());
}

QPoint DesignView::visibleCenter() const
{
    return mapToScene(viewport()->rect().center()).toPoint();
}

void DesignView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    if (event->angleDelta().y() > 0)
        zoomIn();
    else if (event->angleDelta().y() < 0)
        zoomOut();
    event->accept();
}
