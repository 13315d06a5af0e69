// The program's layers and which of them each may use. Every header names its layer with
// BLUEFERN_LAYER_OF; the build compiles every source file, and every header on its own, with
// BLUEFERN_LAYER set to the layer of its folder, so an #include that points up the graph
// stops the build. Tests, benchmarks and tools sit outside the graph and may use any layer.
//
//   main ──► reports ──► form ──► store ──► platform
//     │         │          └────► toolkit ──► platform
//     │         ├──► modem ──► toolkit
//     │         │      └────► numbers
//     │         └──► numbers
//     ├──► exchange ──► store
//     │        ├──► modem (tel: links)
//     │        └──► numbers
//     └──► every layer below it
//
// numbers stands on nothing of the program's but the platform's loading of its module: it is
// the phone-number library and the rules built on it, pure functions of their arguments, for
// the three layers that read numbers.
#pragma once

namespace bluefern::layer {

inline constexpr unsigned kPlatform = 1u
                                      << 0;    // the machine: display, input, clock, files, devices
inline constexpr unsigned kToolkit = 1u << 1;  // panels, text, buttons, field editor, pick list
inline constexpr unsigned kStore = 1u << 2;    // the phone-book records and their file
inline constexpr unsigned kNumbers = 1u << 3;  // phone numbers: dialing, storing, finding
inline constexpr unsigned kForm = 1u << 4;     // the record form that the browser and query share
inline constexpr unsigned kModem = 1u << 5;    // modem parameters and dialing
inline constexpr unsigned kReports = 1u << 6;  // query, match browser, printed list and labels
inline constexpr unsigned kExchange = 1u << 7;  // import and export of other formats
inline constexpr unsigned kMain = 1u << 8;      // main sequence, main screen, command loop
inline constexpr unsigned kOutside = 1u << 9;   // tests, benchmarks, tools

// The layers whose headers code of layer user may include, its own among them.
constexpr unsigned MayUse(unsigned user) {
  switch (user) {
    case kPlatform:
      return kPlatform;
    case kToolkit:
      return kToolkit | kPlatform;
    case kStore:
      return kStore | kPlatform;
    case kNumbers:
      return kNumbers | kPlatform;  // the platform only to load its module
    case kForm:
      return kForm | kToolkit | kStore | kPlatform;
    case kModem:
      return kModem | kNumbers | kToolkit | kPlatform;
    case kReports:
      return kReports | kForm | kModem | kNumbers | kStore | kToolkit | kPlatform;
    case kExchange:
      return kExchange | kModem | kNumbers | kStore | kPlatform;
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
