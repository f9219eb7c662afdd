// Replaced by the start-up wiring.
namespace meterwick_ui_placeholder {}
