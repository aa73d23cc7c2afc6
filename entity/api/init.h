// Registration of the entity layer's built-in plug-ins.
#pragma once

// Adds the physical layer, the XML behaviour layer, persistence and every
// property class factory to the plug-in catalogue.
void celRegisterPlugins();

// One per module, called by celRegisterPlugins.
void celRegisterPhysicalLayerPlugins();  // the physical layer and persistence
void celRegisterPropertyClassPlugins();  // every property class factory
void celRegisterXmlBehaviourPlugin();    // the XML behaviour layer
