// The application layer; its classes arrive with the main window.
