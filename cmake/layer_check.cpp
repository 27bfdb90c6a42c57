// Linked with one layer's whole library and the layers below it: building
// this program is the check (see trevane_layer_check).
int main() { return 0; }
