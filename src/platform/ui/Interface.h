#pragma once
#include <vector>

namespace tuvik {

class Engine;
class RectTransform;

// The live elements of every live canvas in the order they are drawn: canvases by their sorting
// order (then as their scenes hold them), each canvas's elements in hierarchy order, a parent
// before its children and earlier siblings before later ones. The pointer finds the topmost, the
// last of them, first.
std::vector<RectTransform*> InterfaceInDrawOrder(Engine& engine);

}  // namespace tuvik
