// Window procedure and painting of the KVDLG_LEDWindowClass lamp.
#include "led_lamp.h"

namespace {

// The state lives in the window's own extra bytes (cbWndExtra holds one LONG_PTR), so each lamp
// keeps its state without a table; BM_SETCHECK writes this slot and BM_GETCHECK reads it.
constexpr int kStateOffset = 0;  // window extra bytes: the state

void paintLamp(HWND window, HDC dc) {
  RECT client;
  GetClientRect(window, &client);
  HWND parent = GetParent(window);
  // Asks the parent for its static-control background brush, as a dialog gives to a static child,
  // so the corners outside the circle match the dialog; a null answer falls back to the
  // button-face colour.
  HBRUSH background = reinterpret_cast<HBRUSH>(
      SendMessageA(parent != nullptr ? parent : window, WM_CTLCOLORSTATIC,
                   reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
  FillRect(dc, &client, background != nullptr ? background : GetSysColorBrush(COLOR_BTNFACE));
  // The circle's diameter is the shorter client side, centred along the longer one: a 40x20 client
  // gives side 20, left 10, top 0.
  int side = client.right < client.bottom ? client.right : client.bottom;
  int left = (client.right - side) / 2;
  int top = (client.bottom - side) / 2;
  // The brush and pen are made for each paint and deleted only after the old objects are selected
  // back, because a GDI object still selected into a DC should not be deleted.
  HBRUSH fill =
      CreateSolidBrush(ledLampColour(static_cast<int>(GetWindowLongPtrA(window, kStateOffset))));
  HPEN rim = CreatePen(PS_SOLID, 1, RGB(64, 64, 64));
  HGDIOBJ oldBrush = SelectObject(dc, fill);
  HGDIOBJ oldPen = SelectObject(dc, rim);
  Ellipse(dc, left, top, left + side, top + side);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(fill);
  DeleteObject(rim);
}

LRESULT CALLBACK ledLampProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      SetWindowLongPtrA(window, kStateOffset, 0);
      return 0;
    case BM_SETCHECK:
      // Values above 2 are ignored, and setting the current state again causes no repaint.
      if (wParam <= 2 && static_cast<WPARAM>(GetWindowLongPtrA(window, kStateOffset)) != wParam) {
        SetWindowLongPtrA(window, kStateOffset, static_cast<LONG_PTR>(wParam));
        InvalidateRect(window, nullptr, FALSE);
      }
      return 0;
    case BM_GETCHECK:
      return GetWindowLongPtrA(window, kStateOffset);
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers the whole client area
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      paintLamp(window, dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      // WM_PRINTCLIENT passes the target DC in wParam, so the lamp paints there without
      // BeginPaint.
      paintLamp(window, reinterpret_cast<HDC>(wParam));
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

COLORREF ledLampColour(int state) {
  switch (state) {
    case 1:
      return RGB(0, 200, 0);
    case 2:
      return RGB(224, 0, 0);
    default:
      return RGB(160, 160, 160);
  }
}

bool registerLedLampClass(HINSTANCE module) {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  // CS_HREDRAW and CS_VREDRAW repaint the whole lamp on any resize, since the circle's size and
  // position depend on both sides.
  windowClass.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = ledLampProcedure;
  windowClass.cbWndExtra = sizeof(LONG_PTR);
  windowClass.hInstance = module;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kLedWindowClass;
  return RegisterClassExA(&windowClass) != 0;
}

void unregisterLedLampClass(HINSTANCE module) { UnregisterClassA(kLedWindowClass, module); }
