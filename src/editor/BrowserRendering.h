#pragma once
// How the note browsers' pictures reach the window. Call once after the application object is made and
// before the first browser: on a display whose OpenGL is drawn by the processor (llvmpipe and the like,
// as on a virtual X server or a remote desktop), Qt Quick's own software renderer puts the browsers'
// frames together; composing the whole window through such an OpenGL took the window's thread tens of
// milliseconds a frame. Where OpenGL runs on a graphics card, where there is none, or where
// QT_QUICK_BACKEND or QSG_RHI_BACKEND says otherwise, nothing changes.
namespace editor {

void chooseBrowserRendering();

} // namespace editor
