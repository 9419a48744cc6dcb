// Nothing of its own: the layer check links one module into a shared object
// around this file, to see that everything the module calls lies below it.
