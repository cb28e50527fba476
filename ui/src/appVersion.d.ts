// Set by the page's build from the version of project() in CMakeLists.txt.
declare const __APP_VERSION__: string;
