// Replaced by the web layer.
namespace meterwick_web_placeholder {}
