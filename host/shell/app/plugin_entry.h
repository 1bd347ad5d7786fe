#pragma once

// The plug-in module's outer edge: creating plug-in instances for a host,
// counting the live ones, starting the Qt runtime and the product's
// application with the first instance and taking them down with the last.
//
// The exported entry points of the module (VSTPluginMain and
// VLCreatePlugInInstance) forward here. Everything here runs on the host's
// user-interface thread; the count, the runtime and the saved dispatcher are
// plain variables of that thread.
//
// The Qt pump: inside a host the Qt runtime never runs an event loop of its
// own; every descriptor handed out carries pluginDispatcherHook as its
// dispatcher, which pumps Qt's events (QtRuntime::pump) on the host's idle
// and editor-idle calls (effIdle, effEditIdle) before passing them on, and
// on the host's other calls (but the audio thread's effProcessEvents) when
// no pass ran for the pump interval, for hosts that send no idle calls.

#include <cstdint>

#include "host/shell/vst/vst2_abi.h"

namespace VL::ORA::APP {

// Asks the host for its VST version (0: no VST 2 host, null and nothing is
// made), acquires the runtime, asks the application for a plug-in (event
// 110001) and hands its descriptor, with the dispatcher hooked, to the host.
// Null when anything fails; a failed creation never keeps the runtime
// alive. No exception leaves it.
VL::VST2::AEffect* createPlugInInstance(VL::VST2::HostCallback hostCallback, int32_t uniqueId, int32_t inputCount,
                                        int32_t outputCount) noexcept;

// Stands in the dispatcher field of every descriptor the module hands out:
// pumps Qt on effIdle and effEditIdle (and on other opcodes but
// effProcessEvents when no pass ran for 40 ms), passes every opcode
// unchanged to the plug-in's own dispatcher and answers its result; after
// effClose the instance is released.
intptr_t pluginDispatcherHook(VL::VST2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                              float opt);

// The instance bookkeeping. The first acquisition (count 0) creates the Qt
// runtime, whose start-up runs startApplication; when that fails, the
// runtime is torn down at once and the module's services are stopped again,
// and false is answered with the count still 0. Otherwise the count grows.
bool acquirePluginRuntime() noexcept;
// The count shrinks; at 0 the Qt runtime is destroyed first, then
// stopApplication runs. Nothing happens when the count is 0.
void releasePluginRuntime() noexcept;

// Live instances of this module.
int32_t pluginInstanceCount();
// True while this module holds a Qt runtime.
bool pluginRuntimeAlive();

// Process end with instances still open: destroys the runtime and stops the
// application as the last close would; nothing when no runtime is held and
// no instance counted. Runs by itself when the thread that made the runtime
// ends (the process's exit on that thread among it), before any static
// object of the module is destroyed. The module is never unloaded from a
// process (it is linked "nodelete"), so a host's dlclose changes nothing.
void shutdownPluginRuntimeAtExit() noexcept;

}  // namespace VL::ORA::APP
