#pragma once
// What a widget needs to emit messages: one send operation. The runtime's handle implements it;
// widgets take any dispatcher so that they can be built and tested without a runtime.

namespace glimra_despacho {

template <class Msg>
class Despachador {
 public:
  virtual ~Despachador() = default;
  // Never blocks and never fails; where the message goes is the implementation's business.
  virtual void despachar(Msg msg) const = 0;
};

}  // namespace glimra_despacho
