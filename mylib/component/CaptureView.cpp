#include "mylib/component/CaptureView.h"

namespace
{
CaptureView* g_capture_view = nullptr;
}

CaptureView* CaptureView::singleton()
{
    if (!g_capture_view) {
        g_capture_view = new CaptureView();
        g_capture_view->setVisible(false);
        g_capture_view->setTouchMode(engine::Touch::DispatchMode::ONE_BY_ONE);
        g_capture_view->setTouchEnabled(true);
        g_capture_view->ViewNode::init();
    }
    return g_capture_view;
}

void CaptureView::destroySingleton()
{
    CaptureView* view = g_capture_view;
    g_capture_view = nullptr;
    if (view) {
        view->removeFromParent();
        view->release();
    }
}

CaptureView::~CaptureView() = default;

void CaptureView::enable(const CaptureFunction& function)
{
    setVisible(true);
    _capture_function = function;
}

void CaptureView::disable()
{
    setVisible(false);
    _capture_function = nullptr;
}

bool CaptureView::onTouchBegan(engine::Touch* touch, engine::Event*)
{
    if (!isVisible())
        return false;
    if (!_capture_function)
        return true;
    CaptureFunction function = _capture_function;
    return function(touch->getLocation());
}
