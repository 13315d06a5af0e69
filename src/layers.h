// The program's layers and which of them each may use. Every header names its layer with
// BLUEFERN_LAYER_OF; the build compiles every source file, and every header on its own, with
// BLUEFERN_LAYER set to the layer of its folder, so an #include that points up the graph
// stops the build. Tests, benchmarks and tools sit outside the graph and may use any layer.
//
//   main ──► reports ──► form ──► store ──► platform
//     │         │          └────► toolkit ──► platform
//     │         └──► modem ──► toolkit
//     ├──► exchange ──► store
//     │        └──► modem (tel: links)
//     └──► every layer below it
#pragma once

namespace bluefern::layer {

inline constexpr unsigned kPlatform = 1u
                                      << 0;    // the machine: display, input, clock, files, devices
inline constexpr unsigned kToolkit = 1u << 1;  // panels, text, buttons, field editor, pick list
inline constexpr unsigned kStore = 1u << 2;    // the phone-book records and their file
inline constexpr unsigned kForm = 1u << 3;     // the record form that the browser and query share
inline constexpr unsigned kModem = 1u << 4;    // modem parameters and dialing
inline constexpr unsigned kReports = 1u << 5;  // query, match browser, printed list and labels
inline constexpr unsigned kExchange = 1u << 6;  // import and export of other formats
inline constexpr unsigned kMain = 1u << 7;      // main sequence, main screen, command loop
inline constexpr unsigned kOutside = 1u << 8;   // tests, benchmarks, tools

// The layers whose headers code of layer user may include, its own among them.
constexpr unsigned MayUse(unsigned user) {
  switch (user) {
    case kPlatform:
      return kPlatform;
    case kToolkit:
      return kToolkit | kPlatform;
    case kStore:
      return kStore | kPlatform;
    case kForm:
      return kForm | kToolkit | kStore | kPlatform;
    case kModem:
      return kModem | kToolkit | kPlatform;
    case kReports:
      return kReports | kForm | kModem | kStore | kToolkit | kPlatform;
    case kExchange:
      return kExchange | kModem | kStore | kPlatform;
    default:
      return ~0u;  // main and outside
  }
}

}  // namespace bluefern::layer

#ifndef BLUEFERN_LAYER
#define BLUEFERN_LAYER kOutside
#endif

#define BLUEFERN_LAYER_OF(owner)                                                               \
  static_assert(                                                                               \
      ::bluefern::layer::MayUse(::bluefern::layer::BLUEFERN_LAYER) & ::bluefern::layer::owner, \
      "this #include points up the layer graph (see src/layers.h): a " #owner                  \
      " header is not for this layer")
