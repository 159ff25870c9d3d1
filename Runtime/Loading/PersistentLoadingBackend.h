#pragma once

// Loading's view of the persistent manager: installs the backend that reads objects, files and
// streams through the global persistent manager. Installed at engine start-up, after the manager
// exists and before the preload thread starts; removed at shutdown.
void InstallPersistentLoadingBackend();
void RemovePersistentLoadingBackend();
