// Registration of the plug-ins built into the engine.
#pragma once

// Adds every engine plug-in to the catalogue; safe to call more than once.
void csRegisterEnginePlugins();

// One per plug-in module, called by csRegisterEnginePlugins.
void csRegisterReporterPlugins();
void csRegisterVfsPlugin();
void csRegisterGraphicsPlugins();
void csRegisterDocumentSystemPlugin();
void csRegisterEnginePlugin();
void csRegisterLoaderPlugin();
void csRegisterCollidePlugin();
void csRegisterSoundPlugins();
